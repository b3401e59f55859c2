#pragma once

#include <QString>

namespace OldClient {

// The error the rule-based extractor throws by value; it may carry the error
// that caused it, and the whole chain is copied with it.
class Exception
{
public:
    Exception(int code, const QString &text);
    Exception(int code, const QString &text, const Exception &nested);
    Exception(const Exception &other);
    Exception &operator=(const Exception &other);
    virtual ~Exception();

    QString GetText() const { return m_text; }
    int GetCode() const { return m_code; }
    const Exception *GetNestedError() const { return m_nested; }

    // "[code] text", followed by ". Nested exception: " and the nested
    // error's full text for each error of the chain.
    QString GetFullText() const;
    operator QString() const { return GetFullText(); }

private:
    QString m_text;
    int m_code = 0;
    Exception *m_nested = nullptr;
};

} // namespace OldClient
