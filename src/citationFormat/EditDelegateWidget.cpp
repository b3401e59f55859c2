/*
 * Fills the row editor in two stages: the setters take in the row's values, and showEvent turns
 * them into the authors and date line and the button's label. Authors, date and model index are
 * only stored until then, so they have to be set before the widget is shown. A click records the
 * action first and then emits closeEditWidget, so a receiver can read action() while handling the
 * signal.
 */
#include "citationFormat/EditDelegateWidget.h"

#include <QPushButton>

#include "citationFormat/CslStyles.h"
#include "shared/text/DateUtils.h"
#include "ui_EditDelegateWidget.h"

EditDelegateWidget::EditDelegateWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(std::make_unique<Ui_EditDelegateWidget>())
{
    m_form->setupUi(this);
    // Queued, so closeEditWidget is emitted from the event loop once the button's own click
    // handling has returned; the editor can then be closed without the button still being on the
    // call stack.
    connect(m_form->useThisStyle, &QPushButton::clicked, this,
            &EditDelegateWidget::useThisStyleClicked, Qt::QueuedConnection);
    m_form->authorsUpdated->setTextFormat(Qt::RichText);
    m_form->useThisStyle->setFixedSize(m_form->useThisStyle->sizeHint());
}

// Defaulted here because the unique_ptr needs the complete Ui_EditDelegateWidget to delete it, and
// the header only declares that class.
EditDelegateWidget::~EditDelegateWidget() = default;

void EditDelegateWidget::setName(const QString &name)
{
    m_form->styleName->setText(name);
}

void EditDelegateWidget::setAuthors(const QString &authors)
{
    m_authors = authors;
}

void EditDelegateWidget::setUpdated(const QDateTime &updated)
{
    m_updatedText = updated.isValid() ? DateUtils::formatDateAsString(
                            updated, DateUtils::CompactDate, QDateTime::currentDateTime())
                                      : QString();
}

void EditDelegateWidget::setModelIndex(const QModelIndex &index)
{
    m_index = index;
}

void EditDelegateWidget::setSemiHighlightTextColor(const QColor &color)
{
    QPalette palette = m_form->authorsUpdated->palette();
    palette.setColor(QPalette::All, foregroundRole(), color);
    m_form->authorsUpdated->setPalette(palette);
}

void EditDelegateWidget::useThisStyleClicked()
{
    m_action = UseThisStyleAction;
    emit closeEditWidget();
}

void EditDelegateWidget::showEvent(QShowEvent *event)
{
    // The line is rich text for the middle dot; the authors come from style
    // files and the repository, so they are shown as plain text.
    QString line;
    if (!m_authors.isEmpty())
        line = QStringLiteral("Author: %1").arg(m_authors.toHtmlEscaped());
    // The separator goes in only between two parts: a date without authors stands alone, and with
    // neither the line is empty.
    if (!m_updatedText.isEmpty()) {
        if (!line.isEmpty())
            line += QStringLiteral(" &middot; ");
        line += m_updatedText.toHtmlEscaped();
    }
    m_form->authorsUpdated->setText(line);

    // An index without a model yields a default-constructed StyleInformation here.
    const auto info = m_index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    if (!info.updateAvailable && info.visible)
        m_form->useThisStyle->setText(tr("Use this Style"));
    else
        m_form->useThisStyle->setText(info.origin == 0 ? tr("Install") : tr("Use this Style"));

    QWidget::showEvent(event);
}

#include "moc_EditDelegateWidget.cpp"
