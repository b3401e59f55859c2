#pragma once

#include <QModelIndex>
#include <QWidget>

#include <memory>

class Ui_EditDelegateWidget;

// The in-place editor of a row of a style list: the title, an authors and
// date line, and one button that uses or installs the style.
class EditDelegateWidget : public QWidget
{
    Q_OBJECT

public:
    enum Action { NoAction = 0, UseThisStyleAction = 1 };
    Q_ENUM(Action)

    explicit EditDelegateWidget(QWidget *parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~EditDelegateWidget() override;

    void setName(const QString &name);
    void setAuthors(const QString &authors);
    void setUpdated(const QDateTime &updated);
    void setModelIndex(const QModelIndex &index);
    void setSemiHighlightTextColor(const QColor &color);
    Action action() const { return m_action; }

signals:
    void closeEditWidget();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void useThisStyleClicked();

private:
    std::unique_ptr<Ui_EditDelegateWidget> m_form;
    Action m_action = NoAction;
    QModelIndex m_index;
    QString m_authors;
    QString m_updatedText;
};
