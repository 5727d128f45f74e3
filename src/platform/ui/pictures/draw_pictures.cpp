// Draws the program's own pictures (toolbar icons, program icon, clear-search button and their
// masks) as PNG files. Run once by hand when the artwork changes:
//   g++ -std=c++20 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_pictures
//   QT_QPA_PLATFORM=offscreen ./draw_pictures <output folder>
// The build runs it too, as `draw_pictures --desktop-icons <folder> <size>...`, for the program
// icon at the sizes of the desktop's icon theme.
// Masks follow the framework's convention: black where the picture shows, white where it is
// transparent.

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Folder that save() writes into. main sets it once, before the first picture is drawn, and the
// folder must already exist because nothing here creates it.
QString g_out;

// A picture that can't be written is reported on stderr and the run goes on with the next one, so
// look at stderr rather than the exit status, which stays 0.
void save(const QImage& image, const char* name)
{
    const QString path = g_out + "/" + name;
    if (!image.save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the area around the drawing would
    // be garbage instead of transparent.
    image.fill(Qt::transparent);
    return image;
}

// The rounded tile every toolbar icon stands on: the shape of the common mask.
QPainterPath tilePath()
{
    QPainterPath path;
    // The one-pixel margin leaves room for drawTile's outline: a pen 1 wide is centred on the
    // path, so it spans 0.5 to 31.5 and stays inside the 32-pixel canvas.
    path.addRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    return path;
}

// Paints the tile first and the gloss over it. The painter is left with no pen and the gloss
// brush, so each glyph has to set its own before drawing.
void drawTile(QPainter& p, QColor top, QColor bottom)
{
    QLinearGradient gradient(0, 1, 0, 31);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(gradient);
    p.drawPath(tilePath());
    // A soft highlight over the upper half.
    QPainterPath shine;
    shine.addRoundedRect(QRectF(2, 2, 28, 13), 6, 6);
    QLinearGradient gloss(0, 2, 0, 15);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawPath(shine);
}

QPen glyphPen(double width = 2.6)
{
    QPen pen(Qt::white, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Fills a white triangle whose point is at `tip`. The angle runs from the x axis with y growing
// downwards, so 90 points down. With tip (16, 22), angle 90 and size 7, the base centre is (16,
// 15) and the corners are (11.8, 15) and (20.2, 15). The pen is switched off on return, so a
// caller that goes on to draw lines must set it again.
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double size)
{
    const double a = angleDeg * M_PI / 180.0;
    const QPointF back(tip.x() - size * std::cos(a), tip.y() - size * std::sin(a));
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    QPolygonF head;
    head << tip << back + side << back - side;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(head);
}

void toolbarIcon(const char* name, QColor top, QColor bottom, const std::function<void(QPainter&)>& glyph)
{
    QImage image = canvas(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawTile(p, top, bottom);
    // The glyph is painted over the finished tile, with antialiasing already on.
    glyph(p);
    p.end();
    save(image, name);
}

// Draws a tilted head, a stem and a short flag, sized by `r` and `stemHeight`. For head (12, 22),
// stem 12 and r 3.4 the stem runs from (15.57, 20.98) up to (15.57, 8.98), and the flag ends at
// (19.57, 11.98).
void note(QPainter& p, QPointF head, double stemHeight, double r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The shift and tilt apply to the head alone; without the matching restore the stem would be
    // moved and slanted too.
    p.save();
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QRectF(-r * 1.25, -r, r * 2.5, r * 2));
    p.restore();
    p.setPen(glyphPen(1.8));
    // The foot lies at 1.05 r, inside the head's half width of 1.25 r, so stem and head join
    // without a gap.
    const QPointF stemFoot(head.x() + r * 1.05, head.y() - r * 0.3);
    p.drawLine(stemFoot, QPointF(stemFoot.x(), stemFoot.y() - stemHeight));
    p.drawLine(QPointF(stemFoot.x(), stemFoot.y() - stemHeight),
               QPointF(stemFoot.x() + 4, stemFoot.y() - stemHeight + 3));
}

void maskOf(const QPainterPath& shape, int size, const char* name)
{
    // This format has no transparency: the mask is opaque, and antialiasing turns its edge pixels
    // grey.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(shape);
    p.end();
    save(image, name);
}

void toolbarIcons()
{
    // Refresh: two arrows chasing each other round a circle.
    toolbarIcon("RefreshButtonIcon.png", QColor(98, 170, 242), QColor(30, 100, 200), [](QPainter& p) {
        p.setPen(glyphPen());
        p.setBrush(Qt::NoBrush);
        const QRectF ring(9, 9, 14, 14);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arcs cover 100 to 250 and 280 to 430 degrees, leaving two gaps of 30 degrees for the
        // heads.
        p.drawArc(ring, 100 * 16, 150 * 16);
        p.drawArc(ring, 280 * 16, 150 * 16);
        arrowHead(p, QPointF(23.5, 13.0), -80, 6);
        // The first head turned half round about the centre (16, 16): 32 - 23.5 = 8.5, 32 - 13 =
        // 19, and -80 + 180 = 100.
        arrowHead(p, QPointF(8.5, 19.0), 100, 6);
    });
    // Copy: a song sheet with an arrow down into a tray.
    toolbarIcon("CopyButtonIcon.png", QColor(110, 205, 110), QColor(30, 135, 45), [](QPainter& p) {
        p.setPen(glyphPen());
        p.drawLine(QPointF(16, 6), QPointF(16, 18));
        arrowHead(p, QPointF(16, 22), 90, 7);
        // arrowHead switched the pen off, so the tray's outline would not appear without this.
        p.setPen(glyphPen());
        p.setBrush(Qt::NoBrush);
        QPainterPath tray;
        tray.moveTo(7, 20);
        tray.lineTo(7, 25.5);
        tray.lineTo(25, 25.5);
        tray.lineTo(25, 20);
        p.drawPath(tray);
    });
    // Backup: a stack of three disks.
    toolbarIcon("BkupButtonIcon.png", QColor(250, 185, 80), QColor(210, 110, 20), [](QPainter& p) {
        p.setPen(QPen(QColor(200, 105, 20), 1.2));
        p.setBrush(Qt::white);
        // Goes from the bottom disk to the top one. Disks are 7.5 high but only 5.5 apart, so each
        // covers the upper 2 pixels of the one below and the stack looks solid.
        for (int i = 2; i >= 0; --i) {
            const double y = 8 + i * 5.5;
            QPainterPath disk;
            disk.addRoundedRect(QRectF(8, y, 16, 7.5), 3, 3);
            p.drawPath(disk);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 110, 20));
        // Same 5.5 step as the disks, which keeps each dot in the part of its disk that stays
        // uncovered.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(19.5, 10.2 + i * 5.5, 2.4, 2.4));
    });
    // Add to the library: a note with a plus.
    toolbarIcon("AddButtonIcon.png", QColor(245, 120, 150), QColor(190, 35, 80), [](QPainter& p) {
        note(p, QPointF(12, 22), 12, 3.4);
        p.setPen(glyphPen(2.4));
        p.drawLine(QPointF(24, 9), QPointF(24, 17));
        p.drawLine(QPointF(20, 13), QPointF(28, 13));
    });
    // Settings: a gear.
    toolbarIcon("SettingButtonIcon.png", QColor(160, 170, 185), QColor(85, 95, 112), [](QPainter& p) {
        QPainterPath gear;
        const QPointF c(16, 16);
        const int teeth = 8;
        // Sixteen steps of 22.5 degrees alternate between tooth and gap. Each adds a flat edge 16
        // degrees wide: step 0 runs from -8 to 8 at radius 10.5, step 1 from 14.5 to 30.5 at
        // radius 7.8, and the line between them forms the tooth's flank.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a0 = (i * 180.0 / teeth - 8) * M_PI / 180.0;
            const double a1 = (i * 180.0 / teeth + 8) * M_PI / 180.0;
            const double r = (i % 2 == 0) ? 10.5 : 7.8;
            const QPointF p0(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
            const QPointF p1(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
            if (i == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 3.4, 3.4);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Cutting the hole out of the path, rather than painting over it, lets the tile's gradient
        // show through the middle.
        p.drawPath(gear.subtracted(hole));
    });
    // Playlists: three lines of a list and a note.
    toolbarIcon("PlaylistButtonIcon.png", QColor(175, 140, 235), QColor(100, 60, 180), [](QPainter& p) {
        p.setPen(glyphPen(2.4));
        p.drawLine(QPointF(7, 9), QPointF(19, 9));
        p.drawLine(QPointF(7, 15), QPointF(19, 15));
        // Shorter than the other two lines to leave room for the note's head, which begins near x
        // = 17.
        p.drawLine(QPointF(7, 21), QPointF(14, 21));
        note(p, QPointF(21, 23), 11, 2.9);
    });
    // Eject: the triangle over a bar.
    toolbarIcon("EjectButtonIcon.png", QColor(140, 150, 165), QColor(55, 62, 75), [](QPainter& p) {
        QPolygonF triangle;
        triangle << QPointF(16, 7) << QPointF(25, 18) << QPointF(7, 18);
        // A pen in the fill colour rounds the triangle's corners and widens it by 0.75 on each
        // side.
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPolygon(triangle);
        p.drawRoundedRect(QRectF(7, 21, 18, 4), 1, 1);
    });
    // One mask serves all the toolbar icons, since toolbarIcon puts every glyph on this same tile.
    maskOf(tilePath(), 32, "mask4all.png");
}

// The program icon: a music player with a click wheel, and a note drifting off its screen.
QPainterPath bodyPath()
{
    // Used both to paint the player and to build its mask, so a change here alters the two
    // together.
    QPainterPath body;
    body.addRoundedRect(QRectF(26, 6, 76, 116), 16, 16);
    return body;
}

// The arrow's curve, leaving the player's wheel.
QPainterPath arrowCurve()
{
    QPainterPath curve;
    curve.moveTo(84, 100);
    curve.cubicTo(100, 100, 112, 94, 114, 80);
    return curve;
}

// Drawn on a 128-pixel grid and scaled to `size`, so the desktop's icon sizes come from the
// drawing itself rather than from a scaled copy of the 128-pixel picture.
QImage programIconImage(int size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);
    QLinearGradient metal(26, 6, 102, 122);
    metal.setColorAt(0, QColor(250, 250, 252));
    metal.setColorAt(1, QColor(190, 196, 206));
    p.setPen(QPen(QColor(120, 126, 138), 2));
    p.setBrush(metal);
    p.drawPath(bodyPath());
    // Screen.
    QLinearGradient screen(0, 16, 0, 60);
    screen.setColorAt(0, QColor(120, 190, 255));
    screen.setColorAt(1, QColor(40, 110, 210));
    p.setPen(QPen(QColor(60, 70, 90), 1.5));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(36, 16, 56, 44), 5, 5);
    // Wheel.
    QRadialGradient wheel(QPointF(64, 90), 22);
    wheel.setColorAt(0, QColor(255, 255, 255));
    wheel.setColorAt(1, QColor(215, 220, 228));
    p.setPen(QPen(QColor(140, 146, 158), 1.5));
    p.setBrush(wheel);
    p.drawEllipse(QPointF(64, 91), 21, 21);
    p.setBrush(QColor(200, 205, 214));
    p.drawEllipse(QPointF(64, 91), 7.5, 7.5);
    // A note on the screen.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.save();
    p.translate(58, 47);
    p.rotate(-20);
    p.drawEllipse(QRectF(-6, -4.5, 12, 9));
    p.restore();
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(63.5, 45.5), QPointF(63.5, 25));
    p.drawLine(QPointF(63.5, 25), QPointF(72, 31));
    // A green arrow leaving the player: getting the music off it.
    QPen arrow(QColor(30, 150, 60), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrowCurve());
    QPolygonF head;
    head << QPointF(114, 64) << QPointF(124, 82) << QPointF(104, 82);
    p.setPen(QPen(QColor(30, 150, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(30, 150, 60));
    p.drawPolygon(head);
    p.end();
    return image;
}

void programIcon()
{
    save(programIconImage(128), "iconback.png");

    QPainterPath shape = bodyPath();
    QPainterPath arrowShape;
    QPainterPathStroker stroker;
    stroker.setWidth(9);
    stroker.setCapStyle(Qt::RoundCap);
    arrowShape = stroker.createStroke(arrowCurve());
    QPainterPath headShape;
    headShape.addPolygon(QPolygonF() << QPointF(114, 62) << QPointF(126, 83) << QPointF(102, 83));
    shape = shape.united(arrowShape).united(headShape);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(25, 5, 78, 118), 17, 17);
    maskOf(shape.united(outline), 128, "iconbackMask.png");
}

void closeButton()
{
    QImage image = canvas(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QPen cross(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
    p.end();
    save(image, "close_16.png");
    QPainterPath circle;
    // The disc was filled without a pen, so its mask needs no extra margin.
    circle.addEllipse(QRectF(1, 1, 14, 14));
    maskOf(circle, 16, "close_16_mask.png");
}

} // namespace

// The program icon for the desktop's icon theme: <folder>/<N>x<N>/apps/melodrift.png for each
// size N given.
int desktopIcons(const QString& folder, int count, char** sizes)
{
    for (int i = 0; i < count; ++i) {
        const int size = std::atoi(sizes[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", sizes[i]);
            return 1;
        }
        const QString sizeName = QString::number(size) + "x" + QString::number(size);
        g_out = folder + "/" + sizeName + "/apps";
        if (!QDir().mkpath(g_out)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(g_out));
            return 1;
        }
        save(programIconImage(size), "melodrift.png");
    }
    return 0;
}

int main(int argc, char** argv)
{
    // The build runs this tool with no session around it: without a runtime folder of its own,
    // the toolkit would make one in the temporary folder and leave it there.
    QTemporaryDir runtime;
    if (!std::getenv("XDG_RUNTIME_DIR") && runtime.isValid())
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--desktop-icons") == 0)
        return desktopIcons(QString::fromLocal8Bit(argv[2]), argc - 3, argv + 3);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    toolbarIcons();
    programIcon();
    closeButton();
    return 0;
}
