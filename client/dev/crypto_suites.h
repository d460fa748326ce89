#pragma once

// The built-in suites, each declared by its own function; registerCryptoSuites() calls them in order.
namespace tandry::devtests {

void keyDerivationSuite();
void encryptorSuites();
void aesSuite();

} // namespace tandry::devtests
