// The library needs one source until the first real one lands.
