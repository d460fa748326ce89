.pragma library
// A translated text, or the fallback when the table has no such key.
function t(translations, key, fallback, params) {
    const text = params === undefined ? translations.t(key) : translations.t(key, params)
    return text && text !== key ? text : (fallback === undefined ? key : fallback)
}
