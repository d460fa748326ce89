#pragma once

#include <stdexcept>
#include <string>

namespace tandry::siri {

// The failures Siri speaks a sentence of our own for. Every other failure (a snapshot that does not decode, a
// network failure, a body that is not JSON) travels as a plain std::exception and is reported in its own
// words.
class TDError : public std::runtime_error {
public:
    enum class Case { server, notSetUp, sessionGone, legacySession, crypto };

    static TDError server(int code) { return TDError(Case::server, code); }
    static TDError notSetUp() { return TDError(Case::notSetUp); }
    static TDError sessionGone() { return TDError(Case::sessionGone); }
    static TDError legacySession() { return TDError(Case::legacySession); }
    static TDError crypto() { return TDError(Case::crypto); }

    Case kind() const { return kind_; }
    int code() const { return code_; }
    // The case's name as the runner prints it ("server", "notSetUp", ...).
    std::string caseName() const;
    // The sentence Siri speaks.
    std::string spoken() const { return what(); }

    bool operator==(const TDError& other) const { return kind_ == other.kind_ && code_ == other.code_; }

private:
    explicit TDError(Case kind, int code = 0);
    Case kind_;
    int code_;
};

} // namespace tandry::siri
