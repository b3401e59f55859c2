#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QVector>

#include "localData/Annotation.h"

// The menu of annotation colours: the eight presets with round swatches and a
// "Custom" entry for a current colour that is none of them. Its static
// painters draw the swatches for tool bars and other menus too.
class ColorMenuSelector : public QMenu
{
    Q_OBJECT

public:
    explicit ColorMenuSelector(QWidget *parent = nullptr);

    // Marks the colour as current; a colour outside the presets shows "Custom".
    void setColor(const QColor &color);
    void enableUserDefinedColor(const QColor &color);

    // The entries are the plain menu entries; none draws itself.
    static bool isCustomRenderingEnabled() { return false; }

    static QPixmap colorCirclePixmap(const QColor &color, int width, int height, double radius,
                                     int penWidth, double devicePixelRatio);
    // Holds the pixmap at ratio 1 and, on a high-density screen, at its ratio.
    static QIcon colorCircleIcon(const QColor &color, int width, int height, double radius,
                                 int penWidth);

signals:
    void colorChanged(const QColor &color);

protected:
    QAction *addStandardMenuEntry(const QString &text, const Annotation::DefaultColor &color);

private slots:
    void selectedColorMenuItem();

private:
    static QVector<Annotation::DefaultColor> m_colorValues;
    static QHash<Annotation::DefaultColor, QString> m_colorNames;

    QAction *m_userDefinedAction = nullptr;
    QColor m_userDefinedColor;
};
