#pragma once

#include <QFrame>
#include <QHash>

#include <memory>

#include "shared/text/SafeTextDocument.h"

// A rich-text label sized tightly around its text document: it reports link
// clicks, centres its text vertically and offers "Copy Text" elsewhere.
class CompactLabel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool embossEffect READ embossEffect WRITE setEmbossEffect)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString textStyleSheet READ textStyleSheet WRITE setTextStyleSheet)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(int preferredWidth READ preferredWidth WRITE setPreferredWidth)

public:
    explicit CompactLabel(QWidget *parent = nullptr);

    // With Qt::AutoText (the default) HTML when the text is recognised as
    // HTML, otherwise shown literally; Qt::RichText and Qt::PlainText say
    // which it is.
    void setText(const QString &text);
    void setTextFormat(Qt::TextFormat format);
    QString text() const { return m_text; }
    void setTextStyleSheet(const QString &styleSheet);
    QString textStyleSheet() const;
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }
    void setPreferredWidth(int width);
    int preferredWidth() const { return m_preferredWidth; }
    void setEmbossEffect(bool emboss);
    bool embossEffect() const { return m_embossEffect; }
    QTextDocument *document() const { return m_document; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void linkActivated(QString location);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void contentChanged();

private:
    QSize documentSizeForSize(const QSizeF &size) const;
    void usePageWidth(qreal width) const;
    QPoint textTopLeft() const;
    void updateHoveredAnchor(const QPoint &pos);
    int horizontalMargins() const;
    int verticalMargins() const;

    SafeTextDocument *m_document;
    // The document's size at each page width measured, until it changes.
    mutable QHash<int, QSize> m_documentSizes;
    // Texts longer than this are measured at other widths on a copy.
    static const int LongText = 2000;
    mutable std::unique_ptr<QTextDocument> m_measuredCopy;
    QString m_hoveredAnchor;
    bool m_embossEffect = false;
    QString m_text;
    Qt::TextFormat m_textFormat = Qt::AutoText;
    bool m_wordWrap = true;
    int m_preferredWidth = 200;
};
