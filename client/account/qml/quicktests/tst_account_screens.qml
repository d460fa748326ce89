import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Account

Item {
    id: root
    width: 800
    height: 600

    Component { id: restoreComponent; RestoreScreen { anchors.fill: parent; client: fixture.newDevice } }
    Component { id: manualComponent; RestoreManualScreen { anchors.fill: parent; client: fixture.newDevice } }
    Component { id: serverComponent; ServerScreen { anchors.fill: parent; client: fixture.signedIn } }
    Component { id: terminalComponent; TerminalScreen { anchors.fill: parent; client: fixture.signedIn } }
    Component { id: connectComponent; TerminalConnectScreen { anchors.fill: parent; client: fixture.signedIn } }
    Component { id: linkComponent; LinkDeviceScreen { anchors.fill: parent; client: fixture.signedIn } }
    Component { id: approvalComponent; LinkApproval { door: fixture.signedIn.account } }
    ModalHost { anchors.fill: parent; z: 10 }

    Component { id: signalSpy; SignalSpy {} }

    TestCase {
        name: "AccountScreens"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            verify(fixture.available)
            Modal.mounted = true
            fixture.signedIn.reset()
            fixture.newDevice.reset()
            Modal.hideAll()
        }

        function find(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // The code on the screen, read off the drawn picture, links this device once a signed-in one answers.
        function test_restoreShowsACodeThatLinksThisDevice() {
            const screen = createTemporaryObject(restoreComponent, root)
            tryCompare(screen, "registering", false, 10000)
            const code = find(screen, "linkQrCode")
            tryVerify(() => code.visible && code.width > 0)
            waitForRendering(screen)
            const link = fixture.readQrFrom(code)
            verify(link.startsWith("tandry:///account?"), link)

            const approval = createTemporaryObject(approvalComponent, root)
            const before = fixture.newDevice.signIns
            const finished = signalSpy.createObject(root, { target: approval, signalName: "finished" })
            approval.processAuthUrl(link)
            finished.wait(10000)
            compare(finished.signalArguments[0][0], true, approval.lastError + " " + link)
            tryCompare(fixture.newDevice, "signIns", before + 1, 10000)
            compare(fixture.newDevice.signedInSecret, fixture.accountSecret)
            Modal.hideAll()
        }

        function test_restoreOffersTheSecretKey() {
            const screen = createTemporaryObject(restoreComponent, root)
            mouseClick(find(screen, "restoreWithSecretKey"))
            compare(fixture.newDevice.navigator.lastRoute, "/restore/manual")
        }

        function test_manualRestore_data() {
            return [
                { tag: "backup text in lower case with blanks", typed: () => fixture.backupSecret().toLowerCase().replace(/-/g, " "), signs: 1 },
                { tag: "stored form", typed: () => fixture.accountSecret, signs: 1 },
                { tag: "a group short", typed: () => fixture.backupSecret().slice(0, -8), signs: 0, alert: "Invalid secret key. Please check and try again." },
                { tag: "blank", typed: () => "  ", signs: 0, alert: "Please enter your secret key" },
            ]
        }
        function test_manualRestore(data) {
            const screen = createTemporaryObject(manualComponent, root)
            const input = find(screen, "secretKeyInput")
            input.forceActiveFocus()
            screen.secretText = data.typed()
            const before = fixture.newDevice.signIns
            mouseClick(find(screen, "restoreAccount"))
            if (data.signs > 0) {
                tryCompare(fixture.newDevice, "signIns", before + 1, 10000)
                compare(fixture.newDevice.signedInSecret, fixture.accountSecret)
                compare(Modal.count, 0)
            } else {
                tryCompare(Modal, "count", 1, 10000)
                compare(Modal.top.message, data.alert)
                compare(fixture.newDevice.signIns, before)
            }
        }

        function test_server_data() {
            return [
                { tag: "ftp refused by validation", url: () => "ftp://files.example.com", error: "Server URL must use HTTP or HTTPS protocol" },
                { tag: "no welcome text", url: () => fixture.serverUrl + "/v1/auth/request/status?publicKey=AAAA", error: "Not a valid Tandry server" },
                { tag: "error status", url: () => fixture.serverUrl + "/no/such/page", error: "The server returned an error" },
            ]
        }
        function test_server(data) {
            const screen = createTemporaryObject(serverComponent, root)
            screen.address = data.url()
            mouseClick(find(screen, "saveServer"))
            tryCompare(find(screen, "serverError"), "text", data.error, 10000)
            compare(fixture.signedIn.changedServer, "")
        }

        function test_serverChangeIsConfirmedFirst() {
            const screen = createTemporaryObject(serverComponent, root)
            screen.address = fixture.serverUrl
            mouseClick(find(screen, "saveServer"))
            tryCompare(Modal, "count", 1, 10000)
            compare(fixture.signedIn.changedServer, "")
            Modal.pressButton(1) // "Continue"
            tryCompare(fixture.signedIn, "changedServer", fixture.serverUrl)
        }

        function test_savingTheServerInUseSignsNobodyOut() {
            fixture.signedIn.serverInUse = fixture.serverUrl
            const screen = createTemporaryObject(serverComponent, root)
            screen.address = "  " + fixture.serverUrl + " "
            const accepted = createTemporaryObject(signalSpy, root, { target: find(screen, "serverForm"), signalName: "accepted" })
            mouseClick(find(screen, "saveServer"))
            accepted.wait(10000) // the server answered as one
            compare(Modal.count, 0)
            compare(fixture.signedIn.changedServer, "")
        }

        function test_aServerChangeSaysWhatWouldBeLost() {
            fixture.signedIn.signOutLoss = "It also deletes what this device has not handed to the server yet:\n• 1 message not sent yet"
            const screen = createTemporaryObject(serverComponent, root)
            screen.address = fixture.serverUrl
            mouseClick(find(screen, "saveServer"))
            tryCompare(Modal, "count", 1, 10000)
            // Signed in, a change of server signs out: the secret key's copy here goes too.
            verify(Modal.top.message.indexOf("the only way back into this account") >= 0, Modal.top.message)
            verify(Modal.top.message.endsWith("\n\n" + fixture.signedIn.signOutLoss), Modal.top.message)
            Modal.pressButton(0) // cancel: nothing changes
            compare(fixture.signedIn.changedServer, "")
        }

        // The request is looked up before Accept can be pressed; the whole key shows.
        function test_terminalRequestIsApproved() {
            const key = fixture.openTerminalRequest()
            const params = {}
            params[key] = ""
            const screen = createTemporaryObject(terminalComponent, root, { routeParams: params })
            compare(find(screen, "terminalKeyRow").subtitle, key)
            const accept = find(screen, "acceptConnection")
            verify(accept.disabled)
            compare(find(screen, "requestNote").text, "Checking the request with the server...")
            tryCompare(accept, "disabled", false, 10000)
            verify(!find(screen, "requestNote").visible)
            mouseClick(accept)
            tryCompare(Modal, "count", 1, 10000)
            compare(Modal.top.message, "Terminal connected successfully")
            verify(fixture.terminalAuthorized(key))
            Modal.pressButton(0) // the success alert's OK goes back
            tryCompare(fixture.signedIn.navigator, "backs", 1)
        }

        // A terminal of the older exchange would get the account secret: the screen says so before Accept.
        function test_anOlderTerminalIsToldItGetsFullAccess() {
            const key = fixture.openTerminalRequest(false)
            const params = {}
            params[key] = ""
            const screen = createTemporaryObject(terminalComponent, root, { routeParams: params })
            const accept = find(screen, "acceptConnection")
            tryCompare(accept, "disabled", false, 10000)
            const note = find(screen, "requestNote")
            verify(note.visible)
            verify(note.text.indexOf("full access to your account") >= 0, note.text)
            mouseClick(accept)
            tryCompare(Modal, "count", 1, 10000)
            compare(Modal.top.message, "Terminal connected successfully")
            verify(fixture.terminalAuthorized(key))
            Modal.hideAll()
        }

        // A request that cannot be looked up cannot be accepted; the button tries the look-up again.
        function test_aRequestThatCannotBeCheckedCannotBeAccepted() {
            const screen = createTemporaryObject(terminalComponent, root, { routeParams: { "abc": "" } })
            compare(find(screen, "terminalKeyRow").subtitle, "abc")
            const accept = find(screen, "acceptConnection")
            tryCompare(accept, "title", "Retry", 10000)
            compare(find(screen, "requestNote").text, "The request could not be checked with the server. Try again.")
            mouseClick(accept)
            compare(Modal.count, 0)
        }

        function test_terminalWithoutKey() {
            const screen = createTemporaryObject(terminalComponent, root, { routeParams: {} })
            verify(find(screen, "invalidLinkView").visible)
        }

        function test_terminalConnectReadsTheFragmentOrScans() {
            let screen = createTemporaryObject(connectComponent, root, { routeParams: { fragment: "key=AbCdEfGhIjKlMn" } })
            compare(find(screen, "terminalKeyRow").subtitle, "AbCdEfGhIjKlMn")
            screen.destroy()
            screen = createTemporaryObject(connectComponent, root, { routeParams: {} })
            verify(find(screen, "invalidLinkView").visible)
            verify(find(screen, "scanImageFile").visible)
            // A terminal's code read here shows its request, which waits for Accept like a link's.
            const key = fixture.openTerminalRequest(false)
            verify(find(screen, "terminalApproval").offerScannedCode("tandry://terminal?" + key))
            compare(find(screen, "terminalKeyRow").subtitle, key)
            tryVerify(() => find(screen, "requestNote").text.indexOf("full access to your account") >= 0, 10000)
            verify(!fixture.terminalAuthorized(key))
        }

        // No camera on the test machine: the camera button gives the alert the kind names.
        function test_noCameraShowsThePermissionAlert() {
            const screen = createTemporaryObject(linkComponent, root)
            mouseClick(find(screen, "scanWithCamera"))
            tryCompare(Modal, "count", 1)
            compare(Modal.top.message, "Camera permission is required to scan QR codes")
        }
    }
}
