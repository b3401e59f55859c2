#pragma once

#include <utility>

namespace OptionDetail {
// Out of line so the header needs no fatal-error include.
[[noreturn]] void failUnsetAccess();
} // namespace OptionDetail

// A value or nothing. Taking the value of an empty option is a broken
// invariant and stops the program.
template<typename T>
class Option
{
public:
    Option() = default;
    Option(const T &value) { init(value); }
    Option(const Option &other) { *this = other; }
    Option &operator=(const Option &other)
    {
        if (this != &other) {
            clear();
            if (other.m_hasValue)
                init(other.m_value);
        }
        return *this;
    }
    // A moved-from option is left empty. Records of many options are moved
    // into lists as they are read.
    Option(Option &&other) noexcept
        : m_value(std::move(other.m_value))
        , m_hasValue(other.m_hasValue)
    {
        other.m_hasValue = false;
    }
    Option &operator=(Option &&other) noexcept
    {
        if (this != &other) {
            m_value = std::move(other.m_value);
            m_hasValue = other.m_hasValue;
            other.m_hasValue = false;
        }
        return *this;
    }

    void init(const T &value)
    {
        m_value = value;
        m_hasValue = true;
    }

    void init(T &&value)
    {
        m_value = std::move(value);
        m_hasValue = true;
    }

    void clear()
    {
        m_value = T();
        m_hasValue = false;
    }

    bool hasValue() const { return m_hasValue; }
    explicit operator bool() const { return m_hasValue; }

    const T &value() const
    {
        if (!m_hasValue)
            OptionDetail::failUnsetAccess();
        return m_value;
    }

    T valueOr(const T &fallback) const { return m_hasValue ? m_value : fallback; }

private:
    T m_value = T();
    bool m_hasValue = false;
};
