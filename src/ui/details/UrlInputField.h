#pragma once

#include <QWidget>

#include "shared/utils/CorvantaUrl.h"

namespace Ui {
class UrlInputField;
}

// A one-line URL entry with a "Download" button and an indicator of the
// download's state (spinner, tick, warning). Every edit returns it to Idle.
class UrlInputField : public QWidget
{
    Q_OBJECT

public:
    enum State { Idle = 0, Busy = 1, Failed = 2, Succeeded = 3 };
    Q_ENUM(State)

    explicit UrlInputField(QWidget *parent = nullptr);
    ~UrlInputField() override;

    void setState(UrlInputField::State state);
    CorvantaUrl corvantaUrl() const;

signals:
    void urlChanged(const CorvantaUrl &url);
    void urlConfirmed(const CorvantaUrl &url);

private slots:
    void emitUrlChanged();
    void emitUrlConfirmed();
    void setIdleState();

private:
    Ui::UrlInputField *m_ui;
};
