#pragma once
// Outcome of a file operation: a value, or the text (Hungarian, for the user)
// of what went wrong. Readers and writers of the run time return it instead of
// throwing.

#include <QString>
#include <optional>
#include <utility>

namespace tav {

template <class T = void>
class [[nodiscard]] IoResult {
public:
    IoResult(T value) : value_(std::move(value)) {}
    static IoResult failure(QString message) { return IoResult(std::move(message), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T &value() const & { return *value_; }
    T &value() & { return *value_; }
    T &&value() && { return std::move(*value_); }
    // Empty when ok().
    const QString &error() const { return error_; }

private:
    IoResult(QString message, int) : error_(std::move(message)) {}
    std::optional<T> value_;
    QString error_;
};

template <>
class [[nodiscard]] IoResult<void> {
public:
    IoResult() = default;
    static IoResult success() { return {}; }
    static IoResult failure(QString message)
    {
        IoResult r;
        r.failed_ = true;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};

using IoStatus = IoResult<void>;

}  // namespace tav
