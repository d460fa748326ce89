// The translation unit that builds the precompiled Qt headers every Qt Test source reuses
// (cmake/TandryTargets.cmake).
