// Draws the program's own small pictures: the 16 by 16 collection, group and
// favourite icons and the help panel's pictures, in the flat style of the
// icons beside them (grey outlines, sand folders, round coloured badges with
// a white sign; the onboarding teal for the help panel).
//
// corvanta_draw_pictures <resources folder>
// writes icons/16x16/actions/*.png and images/onboarding/helpPages/*.png
// below the folder; `make pictures` runs it on the source tree's folder.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Each colour is fixed once here and shared by the helpers and the picture tables below, so
// changing one recolours each picture that uses it. A few tones needed by a single picture are
// written in place there.
const QColor outlineColour(0x4a, 0x4a, 0x4a);
const QColor folderColour(0xe8, 0xd9, 0xa8);
const QColor folderShade(0xd0, 0xc3, 0x9a);
const QColor paperColour(0xff, 0xff, 0xff);
const QColor paperShade(0xe3, 0xe3, 0xe3);
const QColor starColour(0xfb, 0xc0, 0x2d);
const QColor greenColour(0x46, 0x9f, 0x53);
const QColor redColour(0xc8, 0x3a, 0x3a);
const QColor blueColour(0x19, 0x76, 0xd2);
const QColor orangeColour(0xe6, 0x7e, 0x22);
const QColor greyColour(0x9e, 0x9e, 0x9e);
const QColor tealColour(0x00, 0x73, 0x98);

using Painter = std::function<void(QPainter &)>;

// The flat cap ends a line exactly at its end point, so a one pixel line from x 2 to x 14 fills
// columns 2 to 13 and does not run into a neighbouring outline. The miter join keeps the corners
// of boxes and folders square.
QPen thinPen(const QColor &colour, qreal width = 1.0)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A folder's outline with its tab, on the pixel grid of a 16 by 16 icon.
QPainterPath folderOutline()
{
    // The coordinates end in .5 because a pen one pixel wide reaches half a pixel to both sides: a
    // line at x 1.5 fills column 1 sharply, while one at x 1 would be smeared over columns 0 and 1
    // by antialiasing. The path starts at the lower left, and closing it draws the bottom edge.
    QPainterPath path;
    path.moveTo(1.5, 13.5);
    path.lineTo(1.5, 2.5);
    path.lineTo(5.5, 2.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(14.5, 3.5);
    path.lineTo(14.5, 13.5);
    path.closeSubpath();
    return path;
}

// Other drawings go on top of this one, so icons call it first. It leaves its own pen and brush
// set on the painter, and whatever is drawn next has to choose its own.
void folder(QPainter &p, const QColor &fill = folderColour)
{
    p.setPen(thinPen(outlineColour));
    p.setBrush(fill);
    p.drawPath(folderOutline());
    // The flap's edge and the shaded left side.
    p.setPen(thinPen(folderShade));
    // Both shade lines stay inside the outline, which fills columns 1 and 14. The flap's edge
    // fills row 4 from column 2 to 13, and the side line starts at y 5, just below it, so the two
    // meet without overlapping.
    p.drawLine(QPointF(2, 4.5), QPointF(14, 4.5));
    p.drawLine(QPointF(2.5, 5), QPointF(2.5, 13));
}

// The area gives the middle of the outline, not its outer rim, so its edges should lie on half
// pixels: QRectF(5.5, 6.5, 6, 7) has its right edge at 11.5 and its bottom at 13.5. The upper
// right corner is cut off diagonally by the fold, and a shade line runs one pixel inside the left
// edge.
void sheet(QPainter &p, const QRectF &area)
{
    const qreal fold = 3;
    QPainterPath path;
    path.moveTo(area.left(), area.top());
    path.lineTo(area.right() - fold, area.top());
    path.lineTo(area.right(), area.top() + fold);
    path.lineTo(area.right(), area.bottom());
    path.lineTo(area.left(), area.bottom());
    path.closeSubpath();
    p.setPen(thinPen(outlineColour));
    p.setBrush(paperColour);
    p.drawPath(path);
    p.setPen(thinPen(paperShade));
    p.drawLine(QPointF(area.left() + 1, area.top() + 1),
               QPointF(area.left() + 1, area.bottom() - 1));
}

// A round badge in the lower right corner; the sign is drawn on top in white.
void badge(QPainter &p, const QColor &colour, const std::function<void(QPainter &)> &sign)
{
    // With centre 11.5 and radius 4.5 the disc spans 7 to 16, touching the right and bottom border
    // of a 16 pixel image. It covers what lies below, so the badge comes after the rest of the
    // icon.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(11.5, 11.5), 4.5, 4.5);
    // The sign starts with a white pen and no brush, so plain strokes such as plusSign need no
    // setup of their own. A sign with filled shapes must set its brush itself.
    p.setPen(thinPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    sign(p);
}

// The arms reach 2.5 from the badge's centre at 11.5, which leaves a coloured rim of 2 within its
// radius of 4.5. The pen is the one badge has set.
void plusSign(QPainter &p)
{
    p.drawLine(QPointF(11.5, 9), QPointF(11.5, 14));
    p.drawLine(QPointF(9, 11.5), QPointF(14, 11.5));
}

void minusSign(QPainter &p)
{
    p.drawLine(QPointF(9, 11.5), QPointF(14, 11.5));
}

// Ten points alternate between the outer radius and 0.45 of it, 36 degrees apart. The first angle
// is -90 degrees, which is straight up because y grows downwards: centre (7, 7.5) with outer
// radius 7 puts the first tip at (7, 0.5), and the inner corners lie 3.15 from the centre.
void star(QPainter &p, const QPointF &centre, qreal outer, const QColor &fill, const QColor &edge)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? outer * 0.45 : outer;
        const qreal angle = -qreal(M_PI) / 2 + i * qreal(M_PI) / 5;
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    // A default QColor() is invalid and stands for no outline, as star-plus passes it.
    p.setPen(edge.isValid() ? thinPen(edge) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawPolygon(points);
}

// All measures hang on the centre of the head and grow with the scale. At scale 1 the head has
// radius 2.2, the shoulders begin 3.2 below its centre and the body ends 8 below it, 8 wide. For a
// head at (5.5, 5) the body thus spans x 1.5 to 9.5 and ends at y 13.
void person(QPainter &p, const QPointF &head, qreal scale, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, 2.2 * scale, 2.2 * scale);
    QPainterPath body;
    const QPointF shoulders = head + QPointF(0, 3.2 * scale);
    body.moveTo(shoulders + QPointF(-4 * scale, 4.8 * scale));
    // The control points lie level with the shoulders, so the curve rises steeply from the lower
    // corner and flattens out towards the neck. The second curve mirrors it.
    body.cubicTo(shoulders + QPointF(-4 * scale, 0), shoulders + QPointF(-2 * scale, 0), shoulders);
    body.cubicTo(shoulders + QPointF(2 * scale, 0), shoulders + QPointF(4 * scale, 0),
                 shoulders + QPointF(4 * scale, 4.8 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

void people(QPainter &p)
{
    // The smaller grey figure is drawn first because the darker one in front overlaps it.
    person(p, QPointF(10, 3.5), 0.85, greyColour);
    person(p, QPointF(5.5, 5), 1.0, outlineColour);
}

void clock(QPainter &p, const QPointF &centre, qreal radius, const QColor &face)
{
    p.setPen(thinPen(outlineColour));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    // The hands stop 1.5 short of the rim and show three o'clock. With radius 4 each is 2.5 long,
    // one up and one to the right.
    p.drawLine(centre, centre + QPointF(0, -radius + 1.5));
    p.drawLine(centre, centre + QPointF(radius - 1.5, 0));
}

void padlock(QPainter &p, const QPointF &topLeft)
{
    p.setPen(thinPen(outlineColour));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so 0 to
    // 180 * 16 is the upper half of the ellipse. It ends at half the box's height, 2.5, where the
    // two straight legs take over.
    p.drawArc(QRectF(topLeft + QPointF(1.5, 0), QSizeF(4, 5)), 0, 180 * 16);
    p.drawLine(topLeft + QPointF(1.5, 2.5), topLeft + QPointF(1.5, 4));
    p.drawLine(topLeft + QPointF(5.5, 2.5), topLeft + QPointF(5.5, 4));
    p.setBrush(starColour);
    // The body is filled after the shackle and covers the ends of its legs, which run down to 4
    // while the body starts at 3.5. Its lower right corner lies at topLeft plus (6.5, 8), which
    // limits where the lock fits: from (8, 7.5) it reaches (14.5, 15.5).
    p.drawRect(QRectF(topLeft + QPointF(0.5, 3.5), QSizeF(6, 4.5)));
    p.setPen(thinPen(outlineColour));
    p.drawPoint(topLeft + QPointF(3.5, 5.5));
}

void magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(thinPen(outlineColour, 1.5));
    // The glass is partly transparent, so what was drawn before shows through. The page must
    // therefore be painted first.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre, radius, radius);
    // A point on the rim at 45 degrees lies about 0.707 of the radius away on both axes, so 0.72
    // starts the handle right at the rim. For radius 3.2 it runs from 2.3 to 5.8 off the centre;
    // around (9.5, 9.5) it ends near 15.3, still inside the icon.
    const qreal reach = radius * 0.72;
    p.setPen(thinPen(outlineColour, 2.2));
    p.drawLine(centre + QPointF(reach, reach), centre + QPointF(reach + 3.5, reach + 3.5));
}

void eye(QPainter &p, const QPointF &centre, qreal width, const QColor &colour, const QColor &pupil)
{
    QPainterPath lid;
    // A quadratic curve rises only half as far as its control point. With the control at half the
    // width, each lid bulges by a quarter of it: width 22 gives an eye 11 high, with a pupil of
    // radius 3.7.
    lid.moveTo(centre + QPointF(-width / 2, 0));
    lid.quadTo(centre + QPointF(0, -width / 2), centre + QPointF(width / 2, 0));
    lid.quadTo(centre + QPointF(0, width / 2), centre + QPointF(-width / 2, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(lid);
    p.setBrush(pupil);
    p.drawEllipse(centre, width / 6, width / 6);
}

// Two arrows chasing each other round a circle.
void syncArrows(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    // The arcs take the caller's pen, so they have to come before the pen is switched off for the
    // arrowheads. They cover 20 to 160 and 200 to 340 degrees, leaving gaps of 40 degrees at the
    // right and left for the heads.
    p.drawArc(box, 20 * 16, 140 * 16);
    p.drawArc(box, 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF right = centre + QPointF(radius, 0);
    const QPointF left = centre - QPointF(radius, 0);
    // The right head points down and the left one up, so both arrows turn clockwise.
    p.drawPolygon(QPolygonF(QVector<QPointF> {
            right + QPointF(-1.8, -0.5), right + QPointF(1.8, -0.5), right + QPointF(0, 1.8)}));
    p.drawPolygon(QPolygonF(QVector<QPointF> {left + QPointF(-1.8, 0.5), left + QPointF(1.8, 0.5),
                                              left + QPointF(0, -1.8)}));
}

const struct Icon
{
    // The name is the bare file name, to which main adds the folder and ".png". Two entries of one
    // table must not share a name, or the later picture would overwrite the earlier one.
    const char *name;
    // The painter gets a transparent image and draws in its pixel coordinates. The size is not
    // kept here: main draws this table at 16 by 16 and helpPictures at 64 by 64, so an entry
    // cannot move between them without new coordinates.
    Painter paint;
} icons16[] = {
        {"folder", [](QPainter &p) { folder(p); }},
        {"folder-all",
         [](QPainter &p) {
             folder(p);
             sheet(p, QRectF(5.5, 6.5, 6, 7));
         }},
        {"folder-recently-added",
         [](QPainter &p) {
             folder(p);
             clock(p, QPointF(11.5, 11.5), 4, paperColour);
         }},
        {"folder-recommendations",
         [](QPainter &p) {
             folder(p);
             // A light bulb: an idea of what to read next.
             p.setPen(thinPen(outlineColour));
             p.setBrush(starColour);
             // The bulb ends at y 13 and its base starts at 12.5, so the base is drawn afterwards
             // to cover the lower rim.
             p.drawEllipse(QPointF(11.5, 9.5), 3.5, 3.5);
             p.setBrush(greyColour);
             p.drawRect(QRectF(10, 12.5, 3, 2.5));
         }},
        {"folder-my-publications",
         [](QPainter &p) {
             folder(p);
             person(p, QPointF(11.5, 8), 0.85, blueColour);
         }},
        {"folder-ungrouped",
         [](QPainter &p) {
             // A folder without a place yet: its outline only, dashed.
             QPen pen = thinPen(outlineColour);
             // Dash lengths count in pen widths, here 2 pixels drawn and 1 left out. The outline
             // is drawn directly because folder() would set its own solid pen.
             pen.setDashPattern({2, 1});
             p.setPen(pen);
             p.setBrush(QColor(0xf4, 0xec, 0xd3));
             p.drawPath(folderOutline());
         }},
        {"folder-citeulike",
         [](QPainter &p) {
             // The library: books on a shelf.
             p.setPen(thinPen(outlineColour));
             p.setBrush(QColor(0x46, 0x6e, 0xaa));
             p.drawRect(QRectF(1.5, 3.5, 3, 10));
             p.setBrush(greenColour);
             p.drawRect(QRectF(4.5, 2.5, 3, 11));
             p.setBrush(folderColour);
             p.drawRect(QRectF(7.5, 4.5, 3, 9));
             p.save();
             // The origin moves to the foot of the last book, so the turn keeps that foot on the
             // line at y 13.5 where the others stand. A negative angle turns counterclockwise on
             // the screen, and the book leans left against the third one. The restore is needed
             // before the shelf, which would otherwise be tilted too.
             p.translate(12.5, 13.5);
             p.rotate(-14);
             p.setBrush(redColour);
             p.drawRect(QRectF(-1.5, -9, 3, 9));
             p.restore();
             p.drawLine(QPointF(0.5, 14.5), QPointF(15.5, 14.5));
         }},
        {"collections-subscribed",
         [](QPainter &p) {
             folder(p);
             badge(p, blueColour, [](QPainter &p) { syncArrows(p, QPointF(11.5, 11.5), 2.3); });
         }},
        {"collections-private",
         [](QPainter &p) {
             folder(p);
             padlock(p, QPointF(8, 7.5));
         }},
        {"trash",
         [](QPainter &p) {
             p.setPen(thinPen(outlineColour));
             p.setBrush(QColor(0x75, 0x75, 0x75));
             p.drawRect(QRectF(6.5, 0.5, 3, 1.5));
             p.drawRect(QRectF(1.5, 2.5, 13, 1.5));
             QPainterPath bin;
             bin.moveTo(3, 4.5);
             bin.lineTo(13, 4.5);
             bin.lineTo(12, 15);
             bin.lineTo(4, 15);
             bin.closeSubpath();
             p.setBrush(QColor(0xbd, 0xbd, 0xbd));
             p.drawPath(bin);
             p.setPen(thinPen(outlineColour));
             for (qreal x : {6.0, 8.0, 10.0})
                 p.drawLine(QPointF(x, 6.5), QPointF(x, 13));
         }},
        {"whats-new",
         [](QPainter &p) {
             // A burst with an exclamation mark.
             QPolygonF burst;
             // Twenty-four points, 15 degrees apart and alternating between two radii, make twelve
             // spikes. The outer radius of 7.4 around (8, 8) keeps them between 0.6 and 15.4.
             for (int i = 0; i < 24; ++i) {
                 const qreal radius = i % 2 ? 5.6 : 7.4;
                 const qreal angle = i * qreal(M_PI) / 12;
                 burst << QPointF(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
             }
             p.setPen(Qt::NoPen);
             p.setBrush(orangeColour);
             p.drawPolygon(burst);
             p.setPen(thinPen(Qt::white, 1.8));
             p.drawLine(QPointF(8, 4), QPointF(8, 9.2));
             p.drawPoint(QPointF(8, 11.6));
         }},
        {"recently-read",
         [](QPainter &p) {
             // An open book and a clock.
             p.setPen(thinPen(outlineColour));
             p.setBrush(paperColour);
             // The two pages are separate paths that mirror each other about x 8 and share the
             // spine from y 4.5 to 13.5. A change to one side needs the same change on the other,
             // as with 0.5 and 15.5.
             QPainterPath left;
             left.moveTo(8, 4.5);
             left.quadTo(5, 2.5, 0.5, 3.5);
             left.lineTo(0.5, 12.5);
             left.quadTo(5, 11.5, 8, 13.5);
             left.closeSubpath();
             QPainterPath right;
             right.moveTo(8, 4.5);
             right.quadTo(11, 2.5, 15.5, 3.5);
             right.lineTo(15.5, 12.5);
             right.quadTo(11, 11.5, 8, 13.5);
             right.closeSubpath();
             p.drawPath(left);
             p.drawPath(right);
             p.setPen(thinPen(paperShade));
             // Only the left page gets lines of text, since the clock covers much of the right
             // one.
             for (qreal y : {6.5, 8.5})
                 p.drawLine(QPointF(2.5, y - 0.8), QPointF(6.5, y));
             clock(p, QPointF(11.5, 11.5), 4, QColor(0xdc, 0xec, 0xfb));
         }},
        {"needs-review",
         [](QPainter &p) {
             sheet(p, QRectF(2.5, 0.5, 9, 13));
             p.setPen(thinPen(paperShade));
             for (qreal y : {4.5, 6.5, 8.5})
                 p.drawLine(QPointF(4.5, y), QPointF(9.5, y));
             badge(p, orangeColour, [](QPainter &p) {
                 // The question mark's hook is an open path and relies on the empty brush set by
                 // badge; with a brush, drawPath would fill the bow. The dot is a separate point
                 // below it.
                 QPainterPath mark;
                 mark.moveTo(9.8, 10.2);
                 mark.quadTo(9.8, 8.4, 11.5, 8.4);
                 mark.quadTo(13.2, 8.4, 13.2, 10);
                 mark.quadTo(13.2, 11.2, 11.5, 11.6);
                 mark.lineTo(11.5, 12.6);
                 p.drawPath(mark);
                 p.drawPoint(QPointF(11.5, 14.4));
             });
         }},
        // The list's attachment column header: a page with lines of text.
        {"table-view-header-document",
         [](QPainter &p) {
             sheet(p, QRectF(3.5, 1.5, 9, 13));
             p.setPen(thinPen(outlineColour, 1.0));
             // These two lines add the turned down corner to the page. They start and end where
             // sheet cuts it, 3 left of the right edge at 12.5 and 3 below the top at 1.5, so they
             // must follow if the area or the fold changes.
             p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
             p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
             p.setPen(thinPen(greyColour));
             for (qreal y : {6.5, 8.5, 10.5, 12.5})
                 p.drawLine(QPointF(5.5, y), QPointF(y < 12 ? 10.5 : 8.5, y));
         }},
        {"private-group",
         [](QPainter &p) {
             people(p);
             padlock(p, QPointF(8.5, 7.5));
         }},
        {"join-group",
         [](QPainter &p) {
             people(p);
             badge(p, greenColour, plusSign);
         }},
        {"follow-group",
         [](QPainter &p) {
             people(p);
             // The pupil has the badge's own blue and looks like a hole in the white eye. At 6.5
             // wide the eye spans x 8.25 to 14.75, inside the disc.
             badge(p, blueColour,
                   [](QPainter &p) { eye(p, QPointF(11.5, 11.5), 6.5, Qt::white, blueColour); });
         }},
        {"literature-search",
         [](QPainter &p) {
             sheet(p, QRectF(1.5, 0.5, 9, 12));
             p.setPen(thinPen(paperShade));
             for (qreal y : {3.5, 5.5})
                 p.drawLine(QPointF(3.5, y), QPointF(7.5, y));
             magnifier(p, QPointF(9.5, 9.5), 3.2);
         }},
        {"star-plus",
         [](QPainter &p) {
             star(p, QPointF(7, 7.5), 7, starColour, QColor());
             badge(p, greenColour, plusSign);
         }},
        {"star-minus",
         [](QPainter &p) {
             // A white star would vanish on a light background, so this one has a grey edge.
             star(p, QPointF(7, 7.5), 6.5, Qt::white, greyColour);
             badge(p, redColour, minusSign);
         }},
};

// The help panel's pictures: a teal disc with a white sign, 64 by 64.
void helpDisc(QPainter &p)
{
    // Help pictures call this first, as their white shapes need the teal ground. It leaves a
    // margin of one pixel on each side.
    p.setPen(Qt::NoPen);
    p.setBrush(tealColour);
    p.drawEllipse(QRectF(1, 1, 62, 62));
}

void helpPage(QPainter &p, const QRectF &area)
{
    QPainterPath page;
    page.moveTo(area.topLeft());
    page.lineTo(area.right() - 7, area.top());
    page.lineTo(area.right(), area.top() + 7);
    page.lineTo(area.bottomRight());
    page.lineTo(area.bottomLeft());
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(page);
}

const struct Icon helpPictures[] = {
        {"watch_folder",
         [](QPainter &p) {
             helpDisc(p);
             QPainterPath path;
             path.moveTo(15, 46);
             path.lineTo(15, 20);
             path.lineTo(27, 20);
             path.lineTo(30, 23);
             path.lineTo(49, 23);
             path.lineTo(49, 46);
             path.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawPath(path);
             // The folder is white, so the eye's colours are swapped: teal with a white pupil. The
             // dot after it needs only a new brush, because eye leaves the pen switched off.
             eye(p, QPointF(32, 35), 22, tealColour, Qt::white);
             p.setBrush(tealColour);
             p.drawEllipse(QPointF(32, 35), 1.8, 1.8);
         }},
        {"annotate",
         [](QPainter &p) {
             helpDisc(p);
             helpPage(p, QRectF(18, 13, 28, 38));
             p.setPen(Qt::NoPen);
             p.setBrush(starColour);
             // The marker stroke spans y 27 to 32 and is painted before the lines, so the one at y
             // 29 stays readable on top of it.
             p.drawRect(QRectF(21, 27, 20, 5));
             p.setPen(QPen(tealColour, 2));
             for (int y : {22, 29, 36, 42})
                 p.drawLine(QPointF(23, y), QPointF(y == 42 ? 33 : 40, y));
         }},
        {"cite",
         [](QPainter &p) {
             helpDisc(p);
             QFont font(QStringLiteral("DejaVu Serif"));
             font.setPixelSize(72);
             font.setBold(true);
             p.setFont(font);
             p.setPen(Qt::white);
             // A line of a 72 pixel font is taller than the picture, but the quotation mark has
             // its ink near the top. The box therefore reaches down to y 90, past the image, and
             // the text is aligned to its top.
             p.drawText(QRectF(0, 10, 64, 80), Qt::AlignHCenter | Qt::AlignTop,
                        QString(QChar(0x201C)));
         }},
        {"edit_metadata",
         [](QPainter &p) {
             helpDisc(p);
             helpPage(p, QRectF(16, 13, 26, 38));
             p.setPen(QPen(tealColour, 2));
             for (int y : {22, 28, 34})
                 p.drawLine(QPointF(21, y), QPointF(36, y));
             p.save();
             p.translate(40, 40);
             // The pencil is drawn upright with its tip at (0, 10), then turned clockwise, which
             // swings the tip to the lower left: about (33, 47) in the picture. The blunt end
             // comes to lie near (52, 28).
             p.rotate(45);
             p.setPen(QPen(tealColour, 1.5));
             p.setBrush(starColour);
             p.drawRect(QRectF(-4, -17, 8, 20));
             p.setBrush(Qt::white);
             p.drawPolygon(
                     QPolygonF(QVector<QPointF> {QPointF(-4, 3), QPointF(4, 3), QPointF(0, 10)}));
             p.restore();
         }},
};

bool save(const QImage &image, const QString &path)
{
    // The format is given explicitly rather than taken from the file's ending. The folder has to
    // exist already, which main sees to before the first call.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Each picture gets its own image and painter, so pens, brushes and fonts left behind by one
// drawing cannot affect the next.
QImage draw(const QSize &size, const Painter &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the parts left unpainted would
    // show garbage instead of being transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter has to finish before the image is handed out, since it works on this image until
    // then.
    p.end();
    return image;
}

// The panel's button, the words in the picture as the panel shows them.
QImage helpButton()
{
    return draw(QSize(181, 32), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(tealColour);
        p.drawRoundedRect(QRectF(0.5, 0.5, 180, 31), 4, 4);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // The text is centred in the whole image and is not shrunk to fit, so a longer wording
        // needs a wider image and a wider rounded box.
        p.drawText(QRectF(0, 0, 181, 32), Qt::AlignCenter,
                   QStringLiteral("Read Online Help Guides"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs a QGuiApplication for its fonts. It also removes the options Qt itself
    // knows, such as -platform offscreen, from argc and argv, so it must come before the count is
    // checked.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvanta_draw_pictures <resources folder>\n");
        return 2;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    const QString small = resources.filePath(QStringLiteral("icons/16x16/actions"));
    const QString help = resources.filePath(QStringLiteral("images/onboarding/helpPages"));
    // mkpath creates missing parent folders as well and succeeds if the folder is already there,
    // so the tool can be run again over existing pictures.
    if (!QDir().mkpath(small) || !QDir().mkpath(help))
        return 1;
    bool ok = true;
    // Saving stands before "&& ok" on purpose: the other way round, the first failure would skip
    // the remaining pictures. As it is, each one is tried and a single failure still makes the
    // exit code 1.
    for (const Icon &icon : icons16)
        ok = save(draw(QSize(16, 16), icon.paint),
                  QStringLiteral("%1/%2.png").arg(small, QLatin1String(icon.name)))
                && ok;
    for (const Icon &icon : helpPictures)
        ok = save(draw(QSize(64, 64), icon.paint),
                  QStringLiteral("%1/%2.png").arg(help, QLatin1String(icon.name)))
                && ok;
    ok = save(helpButton(), help + QStringLiteral("/cta.png")) && ok;
    return ok ? 0 : 1;
}
