/*
 * Builds a static help page in code: one word-wrapped rich-text label above a stretch that keeps
 * it at the top.
 */
#include "ui/lists/CatalogSearchInstructions.h"

#include <QLabel>
#include <QVBoxLayout>

CatalogSearchInstructions::CatalogSearchInstructions(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("CatalogSearchInstructions"));
    setWindowTitle(QStringLiteral("Form"));
    resize(518, 461);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextFormat(Qt::RichText);
    // The terms named here have to match what the search understands. CatalogSearchQuery::parse
    // cuts out "year:" and "open_access:" only when a space follows the value, which is why the
    // text asks for one.
    m_label->setText(
            tr("<h3>Search the Corvanta catalog</h3>"
               "<p>Type words in the search field above and press Return.</p>"
               "<p>Narrow the search with <b>author:</b>, <b>title:</b>, <b>published_in:</b>, "
               "<b>year:</b> followed by a year and a space, or <b>open_access:yes</b> "
               "followed by a space.</p>"
               "<p>Select a result to see its details, and save it to your library with the "
               "button in the details pane or by dragging it onto a collection.</p>"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addStretch();
}

#include "moc_CatalogSearchInstructions.cpp"
