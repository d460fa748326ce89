#pragma once

#include <memory>
#include <optional>

namespace tandry {

// An optional value kept behind a shared pointer and copied on write: it reads like std::optional<T>, but an
// empty one costs a pointer and copies share the value until one of them changes it. For large parts that
// most list items lack (a tool call, on a session's items), and that a reducer item and the item it shows
// otherwise both carry in full.
template <typename T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value)
        : value_(std::make_shared<T>(value)) {}
    SharedOptional(T&& value)
        : value_(std::make_shared<T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value)
            value_ = std::make_shared<T>(*value);
    }

    SharedOptional& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    SharedOptional& operator=(const T& value) { return *this = SharedOptional(value); }
    SharedOptional& operator=(T&& value) { return *this = SharedOptional(std::move(value)); }

    bool has_value() const { return bool(value_); }
    explicit operator bool() const { return has_value(); }
    void reset() { value_.reset(); }

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    // Writing access: the value is copied first when another holder shares it.
    T& operator*() { return *detach(); }
    T* operator->() { return detach(); }

    std::optional<T> toOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
    }

private:
    T* detach() {
        if (value_ && value_.use_count() > 1)
            value_ = std::make_shared<T>(*value_);
        return value_.get();
    }

    std::shared_ptr<T> value_;
};

} // namespace tandry
