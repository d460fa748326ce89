import QtQuick
import QtTest
import Tandry.Ui
import Tandry.Settings
import "../../../ui/qml/testing/screen_checks.js" as Checks

Item {
    id: root
    width: 900
    height: 900

    Component { id: homeScreen; SettingsScreen { anchors.fill: parent } }
    Component { id: accountScreen; AccountScreen { anchors.fill: parent } }
    Component { id: appearanceScreen; AppearanceScreen { anchors.fill: parent } }
    Component { id: featuresScreen; FeaturesScreen { anchors.fill: parent } }
    Component { id: languageScreen; LanguageScreen { anchors.fill: parent } }
    Component { id: voiceScreen; VoiceScreen { anchors.fill: parent } }
    Component { id: voiceLanguageScreen; VoiceLanguageScreen { anchors.fill: parent } }
    Component { id: voiceSelectScreen; VoiceSelectScreen { anchors.fill: parent } }
    // The read-out service's voices as the voice library's list model shows them.
    QtObject {
        id: fakeVoices
        property bool loading: false
        property string error: ""
        property var list: []
        property int count: list.length
        property int loads: 0
        function rows() { return list }
        function load() { loads += 1 }
    }
    Component { id: usageScreen; UsageScreen { anchors.fill: parent } }

    function findAll(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            findAll(item.children[i], name, found)
        return found
    }
    function find(item, name) {
        const found = findAll(item, name, [])
        if (found.length === 0)
            throw new Error("no " + name)
        return found[0]
    }
    function shown(item, prefix) {
        const names = []
        const walk = (node) => {
            if (!node.visible)
                return
            if (node.objectName && node.objectName.startsWith(prefix))
                names.push(node.objectName.substring(prefix.length))
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return names
    }
    // Every visible item at or below `item` that takes the keyboard by Tab.
    function tabStops(item) {
        const stops = []
        const walk = (node) => {
            if (!node.visible)
                return
            if (node.activeFocusOnTab && node.enabled)
                stops.push(node)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(item)
        return stops
    }

    TestCase {
        id: test
        name: "SettingsScreens"
        when: windowShown

        function initTestCase() {
            if (!fixture.available)
                skip("the stand-in server is not running")
            Modal.mounted = true
        }
        function init() {
            Modal.hideAll()
            fixture.navigator.reset()
            fixture.resetCounts()
        }

        // Tab walks every control of the screen, each once, and each shows its focus ring.
        function checkTabReachesAll(screen) {
            const stops = tabStops(screen)
            verify(stops.length > 0)
            const reached = new Set()
            screen.forceActiveFocus()
            for (let i = 0; i < stops.length * 2 + 2 && reached.size < stops.length; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = stops.find((stop) => stop.activeFocus)
                if (focused) {
                    reached.add(focused)
                    const rings = findAll(focused, "focusRing", []).filter((ring) => ring.visible)
                    verify(rings.length > 0, "a focus ring on " + (focused.objectName || focused.Accessible.name))
                }
            }
            const missed = stops.filter((stop) => !reached.has(stop)).map((stop) => stop.objectName || stop.Accessible.name)
            compare(missed, [], "Tab reaches every control")
        }

        function test_homeShowsUsageOnlyWithExperiments() {
            fixture.setExperiments(false)
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            verify(!find(screen, "usageRow").visible)
            fixture.setExperiments(true)
            tryVerify(() => find(screen, "usageRow").visible)
            fixture.setExperiments(false)
            tryVerify(() => !find(screen, "usageRow").visible)
        }

        function test_homeRowsOpenTheirScreensFromTheKeyboard() {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const row = find(screen, "accountRow")
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.lastRoute, "/settings/account")
            find(screen, "appearanceRow").forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(fixture.navigator.lastRoute, "/settings/appearance")
            checkTabReachesAll(screen)
        }

        function test_homeOpensArtifactsAndTasks_data() {
            return [
                { tag: "artifacts", row: "artifactsRow", title: "Artifacts", route: "/artifacts" },
                { tag: "tasks", row: "tasksRow", title: "Tasks", route: "/tand" },
                { tag: "friends", row: "friendsRow", title: "Friends", route: "/friends" },
            ]
        }
        function test_homeOpensArtifactsAndTasks(data) {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const row = find(screen, data.row)
            verify(row.visible)
            compare(row.title, data.title)
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.lastRoute, data.route)
        }

        // Every connection screen is reached from Connected Accounts: the vendors not connected open theirs,
        // the agent gateways theirs (where the agent chat's hint sends the user).
        function test_homeConnectedAccountsOpenTheirScreens_data() {
            return [
                { tag: "gemini", row: "geminiRow", title: "Google Gemini", route: "/settings/connect/gemini" },
                { tag: "qwen", row: "qwenRow", title: "Qwen Code", route: "/settings/connect/qwen" },
                { tag: "tui", row: "tuiRow", title: "Tandry TUI", route: "/settings/connect/tui" },
                { tag: "openclaw", row: "openclawRow", title: "OpenClaw", route: "/settings/connect/openclaw" },
            ]
        }
        function test_homeConnectedAccountsOpenTheirScreens(data) {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const row = find(screen, data.row)
            verify(row.visible)
            compare(row.title, data.title)
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.lastRoute, data.route)
            compare(Modal.count, 0)
        }

        // A connected vendor's row asks whether to disconnect instead of opening its screen.
        function test_homeConnectedVendorAsksToDisconnect() {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const claude = find(screen, "anthropicRow")
            tryCompare(claude, "subtitle", "connected")
            compare(find(screen, "geminiRow").subtitle, "Connect account")
            claude.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            compare(Modal.top.title, "Disconnect Claude")
            compare(fixture.navigator.lastRoute, "")
            Modal.pressButton(0)
        }

        // The update banner heads the settings home while release notes are unread.
        function test_homeShowsTheUpdateBannerFirst() {
            fixture.setBehindOnNotes(true)
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const banner = find(screen, "updateBanner")
            tryVerify(() => banner.visible)
            verify(banner.mapToItem(screen, 0, 0).y < find(screen, "profileCard").mapToItem(screen, 0, 0).y)
            fixture.setBehindOnNotes(false)
            tryVerify(() => !find(screen, "updateBanner").visible)
        }

        function test_homeShowsTheProfileCard() {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            verify(!find(screen, "blockLetters").visible, "the profile has a first name")
            tryVerify(() => Checks.textsContaining(screen, "Ada Lovelace").length === 1)
        }

        function test_tenQuickTapsOnTheVersionToggleDeveloperMode() {
            const screen = createTemporaryObject(homeScreen, root, { client: fixture })
            const before = fixture.storage.localSettings.devModeEnabled === true
            const version = find(screen, "versionRow")
            for (let i = 0; i < 9; ++i)
                mouseClick(version)
            compare(Modal.count, 0)
            compare(fixture.storage.localSettings.devModeEnabled === true, before, "nine taps change nothing")
            mouseClick(version)
            compare(fixture.storage.localSettings.devModeEnabled === true, !before)
            compare(Modal.count, 1)
            compare(Modal.top.title, "Developer Mode")
            tryCompare(find(screen, "developerGroup"), "visible", !before)
            Modal.hideAll()
            for (let i = 0; i < 10; ++i)
                mouseClick(version)
            compare(fixture.storage.localSettings.devModeEnabled === true, before)
        }

        function test_accountHidesUnknownServicesAndShowsTheServer() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            tryVerify(() => screen.model.anonId !== "")
            compare(shown(screen, "service:"), ["anthropic", "zai"])
            verify(find(screen, "serverGroup").visible)
            compare(Checks.textsContaining(screen, "selfhosted.example:4443").length, 1)
            fixture.customServer = ""
            verify(!find(screen, "serverGroup").visible)
            fixture.customServer = "selfhosted.example:4443"
        }

        // The server row opens the server screen.
        function test_accountServerRowOpensTheServerScreen() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            const row = find(screen, "serverRow")
            verify(row.visible)
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fixture.navigator.lastRoute, "/server")
        }

        // Opened to show the key (from the question before signing out): the key is revealed and has the
        // keyboard.
        function test_accountOpenedToShowTheSecretKey() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture, routeParams: { reveal: "secretKey" } })
            tryVerify(() => find(screen, "secretCard").visible)
            tryVerify(() => find(screen, "secretCard").activeFocus)
            verify(screen.model.secretBackup !== "")
        }

        function test_accountRevealsAndCopiesTheSecretKey() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            verify(!find(screen, "secretCard").visible, "hidden when the screen opens")
            compare(screen.model.secretBackup, "")
            const row = find(screen, "secretKeyRow")
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => find(screen, "secretCard").visible)
            verify(/^[A-Z2-7]{5}(-[A-Z2-7]{1,5})+$/.test(screen.model.secretBackup), screen.model.secretBackup)
            find(screen, "secretCard").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            compare(Modal.top.title, "Success")
            compare(screen.copiedMark, "secret")
            Modal.hideAll()
            keyClick(Qt.Key_Tab) // from the card onwards
            const again = createTemporaryObject(accountScreen, root, { client: fixture })
            verify(!find(again, "secretCard").visible, "hidden again when the screen opens again")
        }

        // Logging out asks first and says that the secret key on this device goes with it, the only way back
        // into the account; the question copies the key on the spot, and says what else would be lost.
        function test_accountLogoutAsksFirst() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            const row = find(screen, "logoutRow")
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            verify(Modal.top.message.indexOf("the only way back into this account") >= 0, Modal.top.message)
            compare(Modal.top.buttons.map((button) => button.text), ["Cancel", "Copy Secret Key", "Log out"])
            Modal.pressButton(0) // cancel
            compare(fixture.signOuts, 0)
            keyClick(Qt.Key_Return)
            Modal.pressButton(1) // copy the key: copied, nobody signed out
            compare(Modal.top.title, "Success")
            compare(screen.copiedMark, "secret")
            compare(fixture.signOuts, 0)
            Modal.hideAll()
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            Modal.pressButton(2)
            compare(fixture.signOuts, 1)
        }

        function test_accountLogoutSaysWhatWouldBeLost() {
            fixture.signOutLoss = "It also deletes what this device has not handed to the server yet:\n• 2 messages not sent yet"
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            find(screen, "logoutRow").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Modal.count, 1)
            verify(Modal.top.message.endsWith("\n\n" + fixture.signOutLoss), Modal.top.message)
            Modal.pressButton(0)
            compare(fixture.signOuts, 0)
            fixture.signOutLoss = ""
        }

        function test_accountAnalyticsSwitch() {
            const screen = createTemporaryObject(accountScreen, root, { client: fixture })
            const row = find(screen, "analyticsRow")
            verify(row.checked)
            row.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => fixture.storage.settings.analyticsOptOut === true)
            verify(!row.checked)
            keyClick(Qt.Key_Space)
            tryVerify(() => fixture.storage.settings.analyticsOptOut === false)
            checkTabReachesAll(screen)
        }

        function press(item) {
            item.forceActiveFocus()
            keyClick(Qt.Key_Return)
        }

        function test_appearanceAppliesTheThemeAtOnce() {
            const screen = createTemporaryObject(appearanceScreen, root, { client: fixture })
            press(find(screen, "theme:dark"))
            compare(fixture.storage.localSettings.themePreference, "dark")
            compare(Theme.id, "dark")
            verify(find(screen, "accentGroup").visible)
            press(find(screen, "theme:custom-light"))
            compare(Theme.id, "custom-light")
            verify(!find(screen, "accentGroup").visible, "no accents under a custom theme")
            const panel = find(screen, "colorPanel")
            panel.forceActiveFocus()
            keyClick(Qt.Key_Right)
            verify(/^#[0-9a-f]{6}$/.test(fixture.storage.localSettings.customSeedColor), fixture.storage.localSettings.customSeedColor)
            press(find(screen, "theme:light"))
            compare(Theme.id, "light")
            press(find(screen, "accent:teal"))
            compare(fixture.storage.localSettings.accentColor, "teal")
            press(find(screen, "accent:default"))
            compare(fixture.storage.localSettings.accentColor, "default")
            checkTabReachesAll(screen)
        }

        function test_featuresSwitchesStoreTheirSettings() {
            const screen = createTemporaryObject(featuresScreen, root, { client: fixture })
            // The palette's key as this platform has it.
            fixture.storage.setLocalSetting("commandPaletteEnabled", true)
            const subtitle = find(screen, "switch:commandPaletteEnabled").subtitle
            compare(subtitle, Qt.platform.os === "osx" ? "Press ⌘K to open" : "Press Ctrl+K to open")
            const palette = find(screen, "switch:commandPaletteEnabled")
            const before = fixture.storage.localSettings.commandPaletteEnabled === true
            palette.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(fixture.storage.localSettings.commandPaletteEnabled === true, !before)
            keyClick(Qt.Key_Space)
            compare(fixture.storage.localSettings.commandPaletteEnabled === true, before)
            checkTabReachesAll(screen)
        }

        function test_languageAsksThenReloads() {
            const screen = createTemporaryObject(languageScreen, root, { client: fixture })
            const automatic = find(screen, "language:")
            verify(automatic.Accessible.checked)
            press(automatic)
            compare(Modal.count, 0, "the checked language asks nothing")
            wait(150)
            compare(fixture.reloads, 0)
            press(find(screen, "language:pl"))
            compare(Modal.count, 1)
            Modal.pressButton(1)
            tryCompare(fixture, "reloads", 1)
            tryVerify(() => fixture.storage.settings.preferredLanguage === "pl")
            tryVerify(() => find(screen, "language:pl").Accessible.checked)
            press(find(screen, "language:"))
            Modal.pressButton(1)
            tryVerify(() => fixture.storage.settings.preferredLanguage === null || fixture.storage.settings.preferredLanguage === undefined)
            checkTabReachesAll(screen)
        }

        function test_voiceSpeedCycles() {
            fixture.storage.setLocalSetting("ttsSpeed", 1)
            const screen = createTemporaryObject(voiceScreen, root, { client: fixture })
            const row = find(screen, "speedRow")
            const seen = []
            for (let i = 0; i < 6; ++i) {
                seen.push(row.detail)
                press(row)
            }
            compare(seen, ["1.0x", "1.3x", "1.5x", "2.0x", "0.5x", "0.8x"])
            compare(row.detail, "1.0x")
            checkTabReachesAll(screen)
        }

        function test_voiceLanguageRowNamesTheStoredLanguage_data() {
            return [
                { tag: "none", stored: null, detail: "Auto-detect" },
                { tag: "unknown code", stored: "xx-YY", detail: "Auto-detect" },
                { tag: "german", stored: "de-DE", detail: "German (Deutsch)" },
            ]
        }
        function test_voiceLanguageRowNamesTheStoredLanguage(data) {
            fixture.storage.setSetting("voiceAssistantLanguage", data.stored)
            const screen = createTemporaryObject(voiceScreen, root, { client: fixture })
            tryVerify(() => find(screen, "voiceLanguageRow").detail.startsWith(data.detail), 5000,
                      find(screen, "voiceLanguageRow").detail)
            fixture.storage.setSetting("voiceAssistantLanguage", null)
        }

        function test_voiceLanguageSearchChooseAndBack() {
            fixture.storage.setSetting("voiceAssistantLanguage", null)
            const screen = createTemporaryObject(voiceLanguageScreen, root, { client: fixture })
            verify(find(screen, "voiceLanguage:").Accessible.checked, "auto-detect checked when none is stored")
            verify(!find(screen, "voiceLanguageClear").visible)
            find(screen, "voiceLanguageSearch").forceActiveFocus()
            for (const c of "deutsch")
                keyClick(c)
            tryVerify(() => shown(screen, "voiceLanguage:").indexOf("de-DE") >= 0)
            verify(shown(screen, "voiceLanguage:").indexOf("fr-FR") < 0)
            verify(shown(screen, "voiceLanguage:").indexOf("") < 0, "auto-detect filtered out")
            verify(find(screen, "voiceLanguageClear").visible)
            const row = find(screen, "voiceLanguage:de-DE")
            row.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.storage.settings.voiceAssistantLanguage === "de-DE")
            compare(fixture.navigator.backs, 1)
            mouseClick(find(screen, "voiceLanguageClear"))
            compare(screen.searchText, "")
            tryVerify(() => shown(screen, "voiceLanguage:").length === 46)
            tryVerify(() => find(screen, "voiceLanguage:de-DE").Accessible.checked)
            // The language changed elsewhere (another device) moves the check and keeps the rows, and so the
            // keyboard where it was.
            const focused = find(screen, "voiceLanguage:fr-FR")
            focused.forceActiveFocus()
            fixture.storage.setSetting("voiceAssistantLanguage", "fr-FR")
            tryVerify(() => focused.Accessible.checked)
            verify(focused.activeFocus, "the focused row survives a settings update")
            compare(find(screen, "voiceLanguage:fr-FR"), focused)
            verify(!find(screen, "voiceLanguage:de-DE").Accessible.checked)
            checkTabReachesAll(screen)
            fixture.storage.setSetting("voiceAssistantLanguage", null)
        }

        // The voice row names the stored voice once the service's list has it; until then its own words.
        function test_voiceRowNamesTheStoredVoice() {
            fakeVoices.list = []
            fakeVoices.loads = 0
            fakeVoices.loading = false
            fakeVoices.error = ""
            fixture.storage.setLocalSetting("ttsVoiceId", "v2")
            const client = { storage: fixture.storage, navigator: fixture.navigator, voice: { voices: fakeVoices } }
            const screen = createTemporaryObject(voiceScreen, root, { client: client })
            const row = find(screen, "voicePickRow")
            compare(fakeVoices.loads, 1, "the list is loaded to name the voice")
            compare(row.subtitle, "The voice that reads replies aloud")
            fakeVoices.list = [{ voiceId: "v1", name: "Adam", category: "premade", description: "" },
                               { voiceId: "v2", name: "Mine", category: "cloned", description: "" }]
            tryCompare(row, "subtitle", "Mine")
            fixture.storage.setLocalSetting("ttsVoiceId", "v1")
            tryCompare(row, "subtitle", "Adam")
            checkTabReachesAll(screen)
        }

        function test_voiceSelectLoadsSearchesChoosesAndRetries() {
            fakeVoices.list = []
            fakeVoices.loads = 0
            fakeVoices.loading = false
            fakeVoices.error = ""
            fixture.storage.setLocalSetting("ttsVoiceId", "v2")
            const client = { storage: fixture.storage, navigator: fixture.navigator, voice: { voices: fakeVoices } }
            const backs = fixture.navigator.backs
            const screen = createTemporaryObject(voiceSelectScreen, root, { client: client })
            compare(fakeVoices.loads, 1, "an empty list is loaded on opening")
            fakeVoices.loading = true
            verify(find(screen, "voiceSelectLoading").visible)
            // A failure shows its text and loads again from the refresh button.
            fakeVoices.loading = false
            fakeVoices.error = "Failed to fetch voices: 500"
            verify(find(screen, "voiceSelectError").visible)
            mouseClick(find(screen, "voiceSelectRefresh"))
            compare(fakeVoices.loads, 2)
            fakeVoices.error = ""
            fakeVoices.list = [{ voiceId: "v1", name: "Adam", category: "premade", description: "calm" },
                               { voiceId: "v2", name: "Mine", category: "cloned", description: "" },
                               { voiceId: "v3", name: "Odd", category: "famous", description: "" }]
            tryVerify(() => shown(screen, "voice:").length === 3)
            compare(shown(screen, "voiceGroup:"), ["premade", "cloned", "other"])
            verify(find(screen, "voice:v2").Accessible.checked)
            find(screen, "voiceSelectSearch").forceActiveFocus()
            for (const c of "zzz")
                keyClick(c)
            tryVerify(() => find(screen, "voiceSelectNoResults").visible)
            screen.searchText = "ADAM"
            tryVerify(() => shown(screen, "voice:").length === 1)
            checkTabReachesAll(screen)
            find(screen, "voice:v1").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(fixture.storage.localSettings.ttsVoiceId, "v1")
            compare(fixture.navigator.backs, backs + 1)
        }

        function test_usageShowsTheTotals() {
            const screen = createTemporaryObject(usageScreen, root, { client: fixture })
            tryVerify(() => !screen.model.loading, 10000)
            verify(find(screen, "totalsCard").visible)
            verify(screen.model.totalTokensText.endsWith("M"), screen.model.totalTokensText)
            compare(screen.model.bars.length, 7)
            find(screen, "period:today").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(screen.model.period, "today")
            tryVerify(() => !screen.model.loading, 10000)
            checkTabReachesAll(screen)
        }
    }
}
