#pragma once

#include <QString>
#include <QWidget>

// The base of every page of the preferences dialog: the page names itself,
// tells whether its form differs from the stored settings, and loads and
// saves on request; the dialog drives it and enables its buttons from the
// page's signals. Holds no data of its own.
class AbstractPreferencesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractPreferencesWidget(QWidget *parent = nullptr);

    virtual bool isChanged() const = 0;
    // The tab text.
    virtual QString label() const = 0;
    // Runs whenever the page's tab becomes the current one.
    virtual void initialize();

public slots:
    virtual void loadSettings() = 0;
    // Writes the form, clears the changed state, emits formChanged() and then
    // settingsSaved(); false when the page refused.
    virtual bool saveSettings() = 0;

signals:
    void formChanged();
    void settingsSaved();
};
