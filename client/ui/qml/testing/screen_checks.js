.pragma library
// What the screens' tests share: finding the texts that show a given piece of text, and the icon buttons
// without a name, through lists, loaders and popups alike.

// Every text item at or below `item` whose text contains `marker`.
function textsContaining(item, marker) {
    const found = []
    const seen = new Set()
    function visit(object) {
        if (!object || seen.has(object))
            return
        seen.add(object)
        if (typeof object.text === "string" && object.textFormat !== undefined && object.text.indexOf(marker) >= 0)
            found.push(object)
        if (object.data)
            for (let i = 0; i < object.data.length; ++i)
                visit(object.data[i])
        if (object.contentItem)
            visit(object.contentItem)
        if (object.item)
            visit(object.item)
    }
    visit(item)
    return found
}

// The addresses fetched other than `control`'s.
function fetchedBesides(paths, control) {
    return paths.filter((path) => path !== control)
}

// The kit's icon buttons at or below `item` that have no name: no accessible name and no tooltip.
function unnamedIconButtons(item) {
    const found = []
    const seen = new Set()
    function visit(object) {
        if (!object || seen.has(object))
            return
        seen.add(object)
        if (object.iconButton === true && !(object.name && object.name.length > 0))
            found.push(object.icon || object.objectName || "an icon button")
        if (object.data)
            for (let i = 0; i < object.data.length; ++i)
                visit(object.data[i])
        if (object.contentItem)
            visit(object.contentItem)
    }
    visit(item)
    return found
}
