// Draws the QUORV skin for language 0409: every background, button state picture, control
// picture and the program icon, into <images>/0409/... Run it with the images folder of
// the resources as its argument; see README.md.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Shared palette for every picture. The red family marks accents, hot and pressed states, kEdge
// draws outlines, and kText and kDim colour glyphs and lettering.
const QColor kBlack(0x0b, 0x0b, 0x0d);
const QColor kWindow(0x10, 0x10, 0x12);
const QColor kPanel(0x1a, 0x1a, 0x1d);
const QColor kFace(0x26, 0x26, 0x2a);
const QColor kEdge(0x3a, 0x3a, 0x40);
const QColor kRed(0xd8, 0x1e, 0x2c);
const QColor kRedHot(0xff, 0x3b, 0x47);
const QColor kRedDeep(0x6d, 0x0a, 0x12);
const QColor kText(0xe8, 0xe8, 0xea);
const QColor kDim(0x8e, 0x8e, 0x94);

// Output root, set once in main to the argument plus "/0409". Save prefixes every relative path
// with it, so it must be set before the first Draw or Icon call.
QString gRoot;

// Takes the colour by value, so the palette constants are never changed. The alpha ranges from 0
// (invisible) to 255 (opaque).
QColor Alpha(QColor c, int a) {
  c.setAlpha(a);
  return c;
}

// Builds the full path under gRoot, creates any missing parent folders, then writes; QImageWriter
// picks the format from the file suffix (.png here, .ico for the icon). Any failure, including a
// folder that could not be made, prints the path and Qt's reason and ends the whole run with
// status 1. Pictures written before that point stay on disk.
void Save(const QString& relative, const QImage& image) {
  const QString path = gRoot + QLatin1Char('/') + relative;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImageWriter writer(path);
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    std::exit(1);
  }
}

// Premultiplied ARGB filled with transparent, so any pixel a painter never touches stays
// see-through. MouseColor's cleared logo window depends on this alpha channel.
QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Every picture except the icon goes through here. The painter gets antialiasing for shapes and
// text, and the callback receives the whole canvas as (0, 0, w, h).
void Draw(const QString& relative, int w, int h, const std::function<void(QPainter&, QRectF)>& paint) {
  QImage image = Canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  paint(p, QRectF(0, 0, w, h));
  // The painter must finish before the image is written, or drawing still pending in it could be
  // missing from the file.
  p.end();
  Save(relative, image);
}

// Uses a pixel size, not a point size, so lettering keeps the same size in these fixed-pixel
// pictures on any screen. Text is bold unless the caller asks otherwise.
QFont Font(int px, bool bold = true, bool italic = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(px);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// A red line that fades out towards both ends.
void AccentLine(QPainter& p, double x1, double x2, double y, double width, QColor c = kRed) {
  // The gradient runs along the line itself: transparent at x1 and x2, full colour at the
  // midpoint. For example, x1 20 and x2 448 peak at x 234.
  QLinearGradient g(x1, y, x2, y);
  g.setColorAt(0, Alpha(c, 0));
  g.setColorAt(0.5, c);
  g.setColorAt(1, Alpha(c, 0));
  p.setPen(QPen(QBrush(g), width));
  p.drawLine(QPointF(x1, y), QPointF(x2, y));
}

void CornerBrackets(QPainter& p, const QRectF& r, double len, QColor c) {
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::FlatCap));
  const double i = 3;
  p.drawPolyline(QPolygonF{{r.left() + i, r.top() + i + len}, {r.left() + i, r.top() + i}, {r.left() + i + len, r.top() + i}});
  p.drawPolyline(QPolygonF{{r.right() - i - len, r.top() + i}, {r.right() - i, r.top() + i}, {r.right() - i, r.top() + i + len}});
  p.drawPolyline(QPolygonF{{r.left() + i, r.bottom() - i - len}, {r.left() + i, r.bottom() - i}, {r.left() + i + len, r.bottom() - i}});
  p.drawPolyline(QPolygonF{{r.right() - i - len, r.bottom() - i}, {r.right() - i, r.bottom() - i}, {r.right() - i, r.bottom() - i - len}});
}

// The dialog and window backgrounds: a header band, a body and a footer band for the
// buttons, on a rounded near-black panel with red corner marks.
void PanelBackground(QPainter& p, const QRectF& r, double header, double footer) {
  // The half-pixel inset puts 1 px outlines on pixel centres, so they come out crisp instead of
  // smeared over two pixels.
  const QRectF panel = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(panel, 7, 7);
  // Every fill up to the restore is clipped to the rounded shape, so the corners stay transparent.
  // The accent lines and outlines after the restore are not clipped.
  p.save();
  p.setClipPath(shape);
  QLinearGradient body(0, 0, 0, r.height());
  body.setColorAt(0, QColor(0x15, 0x15, 0x18));
  body.setColorAt(1, kBlack);
  p.fillRect(r, body);
  // A faint diagonal weave, so large panels are not flat.
  p.setPen(QPen(Alpha(Qt::white, 5), 1));
  for (double x = -r.height(); x < r.width(); x += 6) p.drawLine(QPointF(x, r.height()), QPointF(x + r.height(), 0));
  QLinearGradient head(0, 0, 0, header);
  head.setColorAt(0, QColor(0x22, 0x22, 0x26));
  head.setColorAt(1, QColor(0x14, 0x14, 0x17));
  p.fillRect(QRectF(0, 0, r.width(), header), head);
  // The glow is centred on the middle of the header's bottom edge with radius width/2.2. It only
  // fills the header rectangle, so just its upper half shows.
  QRadialGradient glow(r.width() / 2, header, r.width() / 2.2, r.width() / 2, header);
  glow.setColorAt(0, Alpha(kRed, 40));
  glow.setColorAt(1, Alpha(kRed, 0));
  p.fillRect(QRectF(0, 0, r.width(), header), glow);
  // Translucent black laid over the already painted body darkens the footer band without hiding
  // the weave.
  p.fillRect(QRectF(0, r.height() - footer, r.width(), footer), Alpha(Qt::black, 90));
  p.restore();
  // Three lines: a full-width hairline under the header, a 2 px red accent over the middle 40% on
  // the same y, and a hairline on top of the footer.
  AccentLine(p, 20, r.width() - 20, header, 1, kEdge.lighter(120));
  AccentLine(p, r.width() * 0.3, r.width() * 0.7, header, 2);
  AccentLine(p, 20, r.width() - 20, r.height() - footer, 1, kEdge);
  // The notch at the top centre.
  QPainterPath notch;
  const double cx = r.width() / 2;
  // A trapezoid 140 px wide on the top edge, narrowing to 124 px at y 4.5, filled red.
  notch.moveTo(cx - 70, 0.5);
  notch.lineTo(cx + 70, 0.5);
  notch.lineTo(cx + 62, 4.5);
  notch.lineTo(cx - 62, 4.5);
  notch.closeSubpath();
  p.fillPath(notch, kRed);
  p.setPen(QPen(kEdge, 1));
  p.setBrush(Qt::NoBrush);
  // Outer outline first, then a faint highlight 1 px inside it. The radius drops from 7 to 6 so
  // the two corners stay concentric.
  p.drawRoundedRect(panel, 7, 7);
  p.setPen(QPen(Alpha(Qt::white, 14), 1));
  p.drawRoundedRect(panel.adjusted(1, 1, -1, -1), 6, 6);
  CornerBrackets(p, panel, 12, kRed);
}

// The order Normal, Hot, Down gives the file suffixes -1, -2, -3 in StateSet.
enum class State { Normal, Hot, Down };

// The standard push button face.
void ButtonFace(QPainter& p, const QRectF& r, State s, double radius = 4) {
  // Pressed faces use a red gradient and the others grey, with Hot lighter. The border colour also
  // changes per state, and only Hot gets the red accent line near the bottom.
  const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(0, b.top(), 0, b.bottom());
  if (s == State::Down) {
    g.setColorAt(0, kRed.darker(115));
    g.setColorAt(1, kRedDeep);
  } else {
    g.setColorAt(0, s == State::Hot ? QColor(0x36, 0x36, 0x3c) : QColor(0x2e, 0x2e, 0x33));
    g.setColorAt(1, s == State::Hot ? QColor(0x1c, 0x1c, 0x20) : QColor(0x17, 0x17, 0x1a));
  }
  p.setPen(QPen(s == State::Normal ? kEdge.lighter(115) : (s == State::Hot ? kRed : kRedHot), 1));
  p.setBrush(g);
  p.drawRoundedRect(b, radius, radius);
  p.setPen(QPen(Alpha(Qt::white, s == State::Down ? 40 : 22), 1));
  // The top highlight starts and ends radius px in from the sides, so it stays off the rounded
  // corners.
  p.drawLine(QPointF(b.left() + radius, b.top() + 1.5), QPointF(b.right() - radius, b.top() + 1.5));
  if (s == State::Hot) AccentLine(p, b.left() + 6, b.right() - 6, b.bottom() - 1.5, 2, kRed);
}

// Writes base-1.png to base-3.png from one paint function. The lambda holds i by reference, which
// is fine because Draw calls it before the loop moves on.
void StateSet(const QString& base, int w, int h, const std::function<void(QPainter&, QRectF, State)>& paint) {
  const State states[] = {State::Normal, State::Hot, State::Down};
  for (int i = 0; i < 3; ++i) {
    Draw(QStringLiteral("%1-%2.png").arg(base).arg(i + 1), w, h, [&](QPainter& p, QRectF r) { paint(p, r, states[i]); });
  }
}

// A chamfered face: profile buttons and the function markers.
QPainterPath Chamfered(const QRectF& r, double c) {
  // Only the top-left and bottom-right corners are cut, by c, and the other two stay square.
  // Example: rect (0, 0, 110, 30) with c 7 runs (7,0), (110,0), (110,23), (103,30), (0,30), (0,7).
  QPainterPath path;
  path.moveTo(r.left() + c, r.top());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom() - c);
  path.lineTo(r.right() - c, r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + c);
  path.closeSubpath();
  return path;
}

// Like ButtonFace but along the chamfered outline: one red border for both Hot and Down, and no
// highlight or accent line.
void ChamferedFace(QPainter& p, const QRectF& r, State s, double c) {
  const QPainterPath path = Chamfered(r.adjusted(0.5, 0.5, -0.5, -0.5), c);
  QLinearGradient g(0, r.top(), 0, r.bottom());
  if (s == State::Down) {
    g.setColorAt(0, kRed);
    g.setColorAt(1, kRedDeep);
  } else {
    g.setColorAt(0, s == State::Hot ? QColor(0x33, 0x33, 0x39) : QColor(0x24, 0x24, 0x28));
    g.setColorAt(1, s == State::Hot ? QColor(0x1d, 0x1d, 0x21) : QColor(0x15, 0x15, 0x18));
  }
  p.setPen(QPen(s == State::Normal ? kEdge : kRedHot, 1));
  p.setBrush(g);
  p.drawPath(path);
}

void Glyph(QPainter& p, const QRectF& r, State s, bool downIsSecond, const std::function<void(QPainter&, QRectF)>& shape) {
  // min/Close: -2 is the pressed picture and -3 the hot one.
  const bool down = downIsSecond ? s == State::Hot : s == State::Down;
  const bool hot = downIsSecond ? s == State::Down : s == State::Hot;
  // The glyph area is inset 1 px. Its background is red for the pressed look, grey for the hot
  // look and transparent otherwise. The pen set here is the one the shape callback strokes with.
  const QRectF b = r.adjusted(1, 1, -1, -1);
  p.setPen(Qt::NoPen);
  // The update picture passes downIsSecond false, so its -2 file (Hot) gets the grey hot look, not
  // the red one.
  p.setBrush(down ? kRed : (hot ? QColor(0x30, 0x30, 0x35) : Qt::transparent));
  p.drawRoundedRect(b, 3, 3);
  p.setPen(QPen(down ? Qt::white : (hot ? kRedHot : kDim), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Drawn last, so the shape sits on top of the background.
  shape(p, b);
}

void Buttons() {
  // Sizes are the pixel sizes of the written pictures; ok uses the default corner radius 4.
  StateSet("buttons/ok", 100, 34, [](QPainter& p, QRectF r, State s) { ButtonFace(p, r, s); });
  StateSet("buttons/Button", 90, 28, [](QPainter& p, QRectF r, State s) { ButtonFace(p, r, s, 3); });
  // The tab stays transparent at the top when Normal. Its bottom rule is 1 px, or 3 px red when
  // Down; for height 36 that fills y 33 to 36.
  StateSet("buttons/tabbutton", 120, 36, [](QPainter& p, QRectF r, State s) {
    QLinearGradient g(0, 0, 0, r.height());
    g.setColorAt(0, Alpha(kFace, s == State::Normal ? 0 : 120));
    g.setColorAt(1, s == State::Down ? Alpha(kRed, 110) : Alpha(kFace, s == State::Hot ? 200 : 90));
    p.fillRect(r.adjusted(0, 0, 0, -1), g);
    p.fillRect(QRectF(0, r.height() - (s == State::Down ? 3 : 1), r.width(), s == State::Down ? 3 : 1),
               s == State::Normal ? kEdge : (s == State::Hot ? kRed : kRedHot));
  });
  StateSet("buttons/ProfileButton", 110, 30, [](QPainter& p, QRectF r, State s) { ChamferedFace(p, r, s, 7); });
  // A 3 px bar at x 1, from y 3 to height - 3 (17 px tall for height 23). It turns white when Down
  // so it still shows on the red face.
  StateSet("buttons/ButtonAssign", 173, 23, [](QPainter& p, QRectF r, State s) {
    ChamferedFace(p, r, s, 6);
    p.fillRect(QRectF(1, 3, 3, r.height() - 6), s == State::Down ? Qt::white : kRed);
  });
  // Flat tool row: the fill darkens to deep red when Down, with a 3 px left bar and a darker
  // hairline along the bottom.
  StateSet("buttons/ButtonTool", 150, 24, [](QPainter& p, QRectF r, State s) {
    p.fillRect(r, s == State::Down ? kRedDeep : (s == State::Hot ? QColor(0x2a, 0x2a, 0x2f) : QColor(0x1b, 0x1b, 0x1e)));
    p.fillRect(QRectF(0, 0, 3, r.height()), s == State::Normal ? kEdge : kRed);
    p.setPen(QPen(kEdge.darker(130), 1));
    p.drawLine(QPointF(0, r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
  });
  StateSet("buttons/min", 23, 22, [](QPainter& p, QRectF r, State s) {
    // A dash 3 px below the centre, 6 px in from each side of the glyph area.
    Glyph(p, r, s, true, [](QPainter& q, QRectF b) { q.drawLine(QPointF(b.left() + 6, b.center().y() + 3), QPointF(b.right() - 6, b.center().y() + 3)); });
  });
  StateSet("buttons/Close", 23, 22, [](QPainter& p, QRectF r, State s) {
    Glyph(p, r, s, true, [](QPainter& q, QRectF b) {
      // The X sits in the glyph area inset 6.5 px sideways and 6 px vertically.
      const QRectF x = b.adjusted(6.5, 6, -6.5, -6);
      q.drawLine(x.topLeft(), x.bottomRight());
      q.drawLine(x.topRight(), x.bottomLeft());
    });
  });
  // The chip body is inset 6 px. Pins are spaced 3 px apart and run from 3 px inside the glyph
  // area to the body, above and below. For the 23 x 22 picture the area spans x 1 to 22, the body
  // x 7 to 16, and the pins fall at x 9, 12 and 15.
  auto chip = [](QPainter& q, QRectF b) {
    const QRectF body = b.adjusted(6, 6, -6, -6);
    q.drawRoundedRect(body, 1.5, 1.5);
    for (double x = body.left() + 2; x < body.right(); x += 3) {
      q.drawLine(QPointF(x, b.top() + 3), QPointF(x, body.top()));
      q.drawLine(QPointF(x, body.bottom()), QPointF(x, b.bottom() - 3));
    }
  };
  // These pictures come only as -1 (Normal) and -2 (Hot), with no pressed file. The lambdas hold s
  // and i by reference, which works because each runs inside its Draw call.
  for (int i = 1; i <= 2; ++i) {
    const State s = i == 1 ? State::Normal : State::Hot;
    Draw(QStringLiteral("buttons/update-%1.png").arg(i), 23, 22, [&](QPainter& p, QRectF r) { Glyph(p, r, s, false, chip); });
    Draw(QStringLiteral("buttons/iconstart-%1.png").arg(i), 32, 32, [&](QPainter& p, QRectF r) {
      // A radius of 16 on a 32 px face rounds it to a disc. The start mark is a dot of radius 6;
      // the stop mark is a centred 10 x 10 square.
      ButtonFace(p, r, s, 16);
      p.setPen(Qt::NoPen);
      p.setBrush(i == 1 ? kRed : kRedHot);
      p.drawEllipse(r.center(), 6, 6);
    });
    Draw(QStringLiteral("buttons/iconstop-%1.png").arg(i), 32, 32, [&](QPainter& p, QRectF r) {
      ButtonFace(p, r, s, 16);
      p.setPen(Qt::NoPen);
      p.setBrush(i == 1 ? kText : Qt::white);
      p.drawRect(QRectF(r.center() - QPointF(5, 5), QSizeF(10, 10)));
    });
  }
}

// The shaft is 4 px wide and the head 10 px wide and 6 px deep, with the tip 3 px inside the top
// or bottom edge. In a 16 x 16 picture the up arrow's tip is at (8,3) and its head base at y 9.
void Arrow(QPainter& p, const QRectF& r, bool up, QColor c) {
  QPainterPath a;
  const double cx = r.center().x(), top = r.top() + 3, bottom = r.bottom() - 3;
  if (up) {
    a.moveTo(cx, top);
    a.lineTo(cx + 5, top + 6);
    a.lineTo(cx + 2, top + 6);
    a.lineTo(cx + 2, bottom);
    a.lineTo(cx - 2, bottom);
    a.lineTo(cx - 2, top + 6);
    a.lineTo(cx - 5, top + 6);
  } else {
    a.moveTo(cx, bottom);
    a.lineTo(cx + 5, bottom - 6);
    a.lineTo(cx + 2, bottom - 6);
    a.lineTo(cx + 2, top);
    a.lineTo(cx - 2, top);
    a.lineTo(cx - 2, bottom - 6);
    a.lineTo(cx - 5, bottom - 6);
  }
  a.closeSubpath();
  p.fillPath(a, c);
}

// The outline is inset 4 px at the sides and 2 px top and bottom, with a 5 px line down from the
// top centre between the two halves.
void SmallMouse(QPainter& p, const QRectF& r, QColor c) {
  const QRectF body = r.adjusted(4, 2, -4, -2);
  p.setPen(QPen(c, 1.4));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, 5, 5);
  p.drawLine(QPointF(body.center().x(), body.top()), QPointF(body.center().x(), body.top() + 5));
}

void Controls() {
  // A 6 px track at y 9 to 15, then 11 ticks from x 8 to width - 8. For width 220 the ticks are
  // 20.4 px apart, from 8 to 212.
  for (const auto& [name, w] : {std::pair{"Indicator-bar-back", 220}, std::pair{"Indicator-bar-back-sm", 150}}) {
    Draw(QStringLiteral("controls/%1.png").arg(QLatin1String(name)), w, 24, [](QPainter& p, QRectF r) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x08, 0x08, 0x0a));
      p.drawRoundedRect(QRectF(0, 9, r.width(), 6), 3, 3);
      for (int i = 0; i <= 10; ++i) {
        const double x = 8 + (r.width() - 16) * i / 10.0;
        // Ticks 0, 5 and 10 are major: 6 px tall from y 17, in kDim. The rest are minor: 4 px tall
        // from y 18, in kEdge.
        p.fillRect(QRectF(x - 0.5, i % 5 == 0 ? 17 : 18, 1, i % 5 == 0 ? 6 : 4), i % 5 == 0 ? kDim : kEdge);
      }
    });
  }
  for (const char* axis : {"x", "y"}) {
    // The badge letter is the loop's axis name in upper case, on a chamfered face with a red
    // outline.
    Draw(QStringLiteral("controls/dpi-indicator-%1.png").arg(QLatin1String(axis)), 24, 18, [&](QPainter& p, QRectF r) {
      p.setPen(QPen(kRed, 1));
      p.setBrush(QColor(0x1c, 0x1c, 0x20));
      p.drawPath(Chamfered(r.adjusted(0.5, 0.5, -0.5, -0.5), 4));
      p.setPen(kText);
      p.setFont(Font(11));
      p.drawText(r, Qt::AlignCenter, QString::fromLatin1(axis).toUpper());
    });
  }
  for (int i = 1; i <= 2; ++i) {
    // checkbox-1 is empty with a grey border; checkbox-2 has a red border and a tick.
    Draw(QStringLiteral("controls/checkbox-%1.png").arg(i), 16, 16, [&](QPainter& p, QRectF r) {
      p.setPen(QPen(i == 2 ? kRed : kEdge.lighter(130), 1));
      p.setBrush(QColor(0x14, 0x14, 0x17));
      p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
      if (i == 2) {
        p.setPen(QPen(kRedHot, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}});
      }
    });
  }
  for (const auto& [name, up] : {std::pair{"scroll-bar-top-button", true}, std::pair{"scroll-bar-bottom-button", false}}) {
    Draw(QStringLiteral("controls/%1.png").arg(QLatin1String(name)), 160, 14, [&](QPainter& p, QRectF r) {
      p.fillRect(r, QColor(0x17, 0x17, 0x1a));
      p.setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const double cx = r.center().x(), cy = r.center().y();
      // A chevron 12 px wide and 6 px tall about the centre, pointing up for the top button and
      // down for the bottom one.
      if (up) p.drawPolyline(QPolygonF{{cx - 6, cy + 3}, {cx, cy - 3}, {cx + 6, cy + 3}});
      else p.drawPolyline(QPolygonF{{cx - 6, cy - 3}, {cx, cy + 3}, {cx + 6, cy - 3}});
    });
  }
  // Each up/down pair shares one shape; down is red and up is grey.
  Draw("controls/macro-action-item-flag-down.png", 16, 16, [](QPainter& p, QRectF r) { Arrow(p, r, false, kRed); });
  Draw("controls/macro-action-item-flag-up.png", 16, 16, [](QPainter& p, QRectF r) { Arrow(p, r, true, kDim); });
  Draw("controls/macro-action-item-mouse-flag-down.png", 16, 16, [](QPainter& p, QRectF r) { SmallMouse(p, r, kRed); });
  Draw("controls/macro-action-item-mouse-flag-up.png", 16, 16, [](QPainter& p, QRectF r) { SmallMouse(p, r, kDim); });
  Draw("controls/macro-action-item-flag-delay.png", 16, 16, [](QPainter& p, QRectF r) {
    p.setPen(QPen(kDim, 1.4));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(QPen(kRed, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Clock hands from the centre, 4 px straight up and to the point 3 px right and 1 px down.
    p.drawLine(r.center(), r.center() + QPointF(0, -4));
    p.drawLine(r.center(), r.center() + QPointF(3, 1));
  });
  Draw("controls/myiconwarning.png", 84, 84, [](QPainter& p, QRectF r) {
    // The glow is centred 6 px below the middle, with radius 42, half the picture's width.
    QRadialGradient glow(r.center() + QPointF(0, 6), 42);
    glow.setColorAt(0, Alpha(kRed, 70));
    glow.setColorAt(1, Alpha(kRed, 0));
    p.fillRect(r, glow);
    QPainterPath tri;
    // Apex at (42,10), base from x 10 to 74 at y 68. The bar is centred on x 42 from y 28 to 52,
    // and the dot sits at y 59.
    tri.moveTo(42, 10);
    tri.lineTo(74, 68);
    tri.lineTo(10, 68);
    tri.closeSubpath();
    QLinearGradient g(0, 10, 0, 68);
    g.setColorAt(0, kRedHot);
    g.setColorAt(1, kRed.darker(140));
    p.setPen(QPen(kRedHot.lighter(120), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(39, 28, 6, 24), 3, 3);
    p.drawEllipse(QPointF(42, 59), 3.5, 3.5);
  });
}

// The mouse seen from the front (as the user looks at its nose), with its seven buttons:
// 1 left, 2 right, 3 wheel, 4 forward and 5 backward on the left flank, 6 and 7 the two
// buttons behind the wheel. Each button carries a red point and a leader line to its marker.
void MouseFront(QPainter& p, QRectF r) {
  // The mouse is drawn at a fixed centre x of 112, leaving the right side free for leader lines
  // running to the markers near x 250.
  const double cx = 112;
  // Shadow on the desk.
  QRadialGradient shade(cx, 236, 110, cx, 236);
  shade.setColorAt(0, Alpha(Qt::black, 160));
  shade.setColorAt(1, Alpha(Qt::black, 0));
  p.fillRect(QRectF(0, 210, 240, 40), shade);
  // Body: a dome standing on a flat base.
  QPainterPath body;
  body.moveTo(cx - 92, 228);
  body.cubicTo(cx - 100, 170, cx - 88, 80, cx - 50, 62);
  body.cubicTo(cx - 25, 50, cx + 25, 50, cx + 50, 62);
  body.cubicTo(cx + 88, 80, cx + 100, 170, cx + 92, 228);
  body.closeSubpath();
  QLinearGradient bodyFill(cx - 95, 0, cx + 95, 0);
  bodyFill.setColorAt(0, QColor(0x1a, 0x1a, 0x1e));
  bodyFill.setColorAt(0.45, QColor(0x34, 0x34, 0x3a));
  bodyFill.setColorAt(1, QColor(0x12, 0x12, 0x15));
  p.setPen(QPen(QColor(0x4a, 0x4a, 0x52), 1.5));
  p.setBrush(bodyFill);
  p.drawPath(body);
  // The two main buttons: the upper shell, split in the middle.
  QPainterPath shell;
  // The last curve ends where the path began, so the shell closes. Its lower edge bows up through
  // control points at y 112.
  shell.moveTo(cx - 86, 128);
  shell.cubicTo(cx - 84, 96, cx - 72, 74, cx - 50, 62);
  shell.cubicTo(cx - 25, 50, cx + 25, 50, cx + 50, 62);
  shell.cubicTo(cx + 72, 74, cx + 84, 96, cx + 86, 128);
  shell.cubicTo(cx + 40, 112, cx - 40, 112, cx - 86, 128);
  QLinearGradient shellFill(0, 52, 0, 128);
  shellFill.setColorAt(0, QColor(0x44, 0x44, 0x4b));
  shellFill.setColorAt(1, QColor(0x22, 0x22, 0x27));
  p.setBrush(shellFill);
  p.setPen(QPen(QColor(0x55, 0x55, 0x5e), 1.2));
  p.drawPath(shell);
  p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 2));
  p.drawLine(QPointF(cx, 54), QPointF(cx, 114));
  // Red light strip along the lower edge of the shell.
  QPainterPath strip;
  strip.moveTo(cx - 84, 131);
  strip.cubicTo(cx - 40, 115, cx + 40, 115, cx + 84, 131);
  // The same curve, 3 px lower than the shell edge, is stroked twice: first a wide translucent red
  // glow, then a thin bright line on top.
  p.setPen(QPen(Alpha(kRed, 90), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(strip);
  p.setPen(QPen(kRedHot, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(strip);
  // Buttons 6 and 7 behind the wheel, then the wheel.
  for (double dx : {-17.0, 17.0}) {
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x62), 1));
    p.setBrush(QColor(0x2c, 0x2c, 0x31));
    p.drawRoundedRect(QRectF(cx + dx - 7, 44, 14, 12), 4, 4);
  }
  QLinearGradient wheel(cx - 8, 0, cx + 8, 0);
  wheel.setColorAt(0, QColor(0x20, 0x20, 0x24));
  wheel.setColorAt(0.5, QColor(0x60, 0x60, 0x68));
  wheel.setColorAt(1, QColor(0x20, 0x20, 0x24));
  p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1));
  p.setBrush(wheel);
  p.drawRoundedRect(QRectF(cx - 8, 34, 16, 34), 7, 7);
  p.setPen(QPen(Alpha(kRedHot, 200), 1));
  // Ribs every 4 px from y 38 to 62, seven in all.
  for (double y = 38; y < 66; y += 4) p.drawLine(QPointF(cx - 5, y), QPointF(cx + 5, y));
  // Side buttons 4 and 5 on the left flank.
  for (double y : {136.0, 164.0}) {
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x62), 1));
    p.setBrush(QColor(0x2a, 0x2a, 0x2f));
    // Both boxes are at x cx - 102 and 14 px wide, spanning y 136 to 158 and 164 to 186. Their
    // centres are the anchors of buttons 4 and 5.
    p.drawRoundedRect(QRectF(cx - 102, y, 14, 22), 4, 4);
  }
  // Logo on the nose.
  p.setPen(QPen(Alpha(kRed, 150), 1.2));
  p.setFont(Font(10, true, true));
  p.drawText(QRectF(cx - 40, 180, 80, 16), Qt::AlignCenter, QStringLiteral("QUORV"));

  // Leader lines: from each button to the left edge of its marker at (250, 15 + 30 i).
  const QPointF anchors[7] = {{cx - 45, 88}, {cx + 45, 88}, {cx, 40}, {cx - 95, 147},
                              {cx - 95, 175}, {cx - 17, 50}, {cx + 17, 50}};
  for (int i = 0; i < 7; ++i) {
    // The lead's end row sits 11.5 px below the top of marker i: 26.5 for i 0, 206.5 for i 6.
    const double y = 15 + 30 * i + 11.5;
    const QPointF elbow(222, y);
    QPainterPath lead;
    lead.moveTo(anchors[i]);
    // The flank leads first go left of the body, to x 2 and x 6. Distinct x values keep the two
    // leads side by side instead of on top of each other.
    const double midX = i == 3 ? cx - 110 : (i == 4 ? cx - 106 : anchors[i].x());
    if (i == 3 || i == 4) {
      // The flank buttons lead round under the base, each to its own riser.
      const double under = i == 3 ? 238 : 245;
      const double riser = i == 3 ? 230 : 237;
      lead.lineTo(midX, anchors[i].y());
      lead.lineTo(midX, under);
      lead.lineTo(riser, under);
      lead.lineTo(riser, y);
    } else {
      // The lead goes up, or stays level, to the higher of the anchor and the marker row, then
      // across to x 222, then down to the row. Button 1 goes from (67,88) up to y 26.5 and across.
      // Button 6 goes from (95,50) across at y 50 to x 222, then down to 176.5.
      lead.lineTo(anchors[i].x(), std::min(anchors[i].y(), y));
      lead.lineTo(elbow.x(), std::min(anchors[i].y(), y));
      lead.lineTo(elbow);
    }
    // Every lead ends at x 248, 2 px short of the marker column at 250.
    lead.lineTo(248, y);
    p.setPen(QPen(Alpha(kRed, 170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lead);
    p.setPen(Qt::NoPen);
    // Each anchor gets a soft halo of radius 5 and a bright core of radius 2.5, drawn after its
    // lead so the dot covers where the line starts.
    p.setBrush(Alpha(kRed, 80));
    p.drawEllipse(anchors[i], 5, 5);
    p.setBrush(kRedHot);
    p.drawEllipse(anchors[i], 2.5, 2.5);
  }
  (void)r;
}

void MouseSide(QPainter& p, QRectF) {
  // The outline is a side profile on a flat base at y 212, with a red line along y 196 and two
  // rounded side buttons at x 150 and 190.
  QPainterPath body;
  body.moveTo(30, 200);
  body.cubicTo(24, 150, 70, 80, 170, 78);
  body.cubicTo(250, 76, 330, 120, 352, 196);
  body.cubicTo(354, 206, 346, 212, 336, 212);
  body.lineTo(44, 212);
  body.cubicTo(34, 212, 30, 206, 30, 200);
  QLinearGradient fill(0, 76, 0, 212);
  fill.setColorAt(0, QColor(0x3a, 0x3a, 0x41));
  fill.setColorAt(1, QColor(0x15, 0x15, 0x18));
  p.setPen(QPen(QColor(0x55, 0x55, 0x5e), 1.4));
  p.setBrush(fill);
  p.drawPath(body);
  p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 2));
  p.drawLine(QPointF(120, 84), QPointF(150, 120));
  p.setPen(QPen(kRedHot, 1.6));
  p.drawLine(QPointF(40, 196), QPointF(340, 196));
  for (double x : {150.0, 190.0}) {
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x62), 1));
    p.setBrush(QColor(0x2a, 0x2a, 0x2f));
    p.drawRoundedRect(QRectF(x, 140, 34, 14), 5, 5);
  }
  p.setBrush(QColor(0x50, 0x50, 0x58));
  p.drawRoundedRect(QRectF(84, 66, 34, 18), 8, 8);
}

// The light of the LIGHT page's picture: the logo window of the palm, in the picture's
// coordinates. The window lays the colour preview (55 x 50 at 100, 158, rounded by 18)
// under the picture, so the window is cut fully inside that rectangle.
const QPointF kLogoLightCentre(127.5, 183);
// With centre (127.5, 183), these radii give an ellipse spanning x 103.5 to 151.5 and y 162 to
// 204. Even with the bezel's extra 1.6 px it stays inside the preview's 100 to 155 by 158 to 208.
constexpr double kLogoLightRadiusX = 24;
constexpr double kLogoLightRadiusY = 21;

void MouseColor(QPainter& p, QRectF) {
  // Seen from above. The logo light is a hole in the picture, so the colour the user
  // chooses, painted under the picture, shows through it; the picture itself carries no
  // colour of a light (the wheel and the side strips are unlit diffusers).
  QPainterPath body;
  body.moveTo(130, 20);
  body.cubicTo(190, 20, 215, 70, 212, 140);
  body.cubicTo(210, 210, 180, 240, 130, 240);
  body.cubicTo(80, 240, 50, 210, 48, 140);
  body.cubicTo(45, 70, 70, 20, 130, 20);
  QLinearGradient fill(48, 0, 212, 0);
  fill.setColorAt(0, QColor(0x17, 0x17, 0x1b));
  fill.setColorAt(0.5, QColor(0x33, 0x33, 0x3a));
  fill.setColorAt(1, QColor(0x17, 0x17, 0x1b));
  p.setPen(QPen(QColor(0x55, 0x55, 0x5e), 1.4));
  p.setBrush(fill);
  p.drawPath(body);
  p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 2));
  p.drawLine(QPointF(130, 22), QPointF(130, 100));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x60, 0x60, 0x68));
  p.drawRoundedRect(QRectF(123, 40, 14, 36), 6, 6);
  p.setPen(QPen(QColor(0x48, 0x48, 0x50), 3, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree. The arcs span 160 to 200 degrees on the left flank and
  // -20 to 20 degrees on the right.
  p.drawArc(QRectF(52, 40, 156, 196), 160 * 16, 40 * 16);
  p.drawArc(QRectF(52, 40, 156, 196), -20 * 16, 40 * 16);

  // The logo window: cleared to transparent, then a thin bezel around it and the letter
  // standing dark in front of the light.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(kLogoLightCentre, kLogoLightRadiusX, kLogoLightRadiusY);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(QColor(0x6a, 0x6a, 0x72), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(kLogoLightCentre, kLogoLightRadiusX + 0.8, kLogoLightRadiusY + 0.8);
  // The letter is 200-alpha dark, so it shows as a dark shape over the colour seen through the
  // hole.
  p.setPen(QColor(0x10, 0x10, 0x12, 200));
  p.setFont(Font(13, true, true));
  p.drawText(QRectF(kLogoLightCentre.x() - 10, kLogoLightCentre.y() - 10, 20, 20), Qt::AlignCenter,
             QStringLiteral("Q"));
}

void Backgrounds() {
  // Each panel gets its own header and footer band heights, scaled to the picture's size.
  Draw("background/dlg-back.png", 468, 282, [](QPainter& p, QRectF r) { PanelBackground(p, r, 78, 86); });
  Draw("background/update-back.png", 747, 572, [](QPainter& p, QRectF r) { PanelBackground(p, r, 70, 80); });
  // The monitor's about panel (504 x 400, its client area).
  Draw("background/about-back.png", 504, 400, [](QPainter& p, QRectF r) { PanelBackground(p, r, 56, 66); });
  Draw("background/cfgMainback.png", 801, 638, [](QPainter& p, QRectF r) {
    PanelBackground(p, r.adjusted(0, 0, 0, 0), 58, 74);
    p.setPen(kText);
    p.setFont(Font(22, true, true));
    // Title at the top left, with a 34 x 3 red underline at y 44.
    p.drawText(QRectF(24, 12, 200, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORV"));
    p.fillRect(QRectF(24, 44, 34, 3), kRed);
  });
  Draw("background/mouse-layout-front.png", 440, 250, MouseFront);
  Draw("background/mouse-layout-Side.png", 440, 250, MouseSide);
  Draw("background/mouse-layout-Color.png", 260, 260, MouseColor);
  // Three rings of radius 54, 38 and 22. The outer one is 3 px red; the inner two are 1.5 px grey,
  // lightened by 130 and 150. Two 60-degree arcs sit opposite each other, at 30 and 210 degrees,
  // around a red centre dot.
  Draw("background/DB-CLICK-TEST-AREA.png", 120, 120, [](QPainter& p, QRectF r) {
    const QPointF c = r.center();
    for (int i = 0; i < 3; ++i) {
      p.setPen(QPen(i == 0 ? kRed : kEdge.lighter(110 + 20 * i), i == 0 ? 3 : 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 54 - 16 * i, 54 - 16 * i);
    }
    p.setPen(QPen(kRedHot, 2));
    p.drawArc(QRectF(c - QPointF(46, 46), QSizeF(92, 92)), 30 * 16, 60 * 16);
    p.drawArc(QRectF(c - QPointF(46, 46), QSizeF(92, 92)), 210 * 16, 60 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(c, 7, 7);
  });
}

// The link picture of the about panel (-1 normal, -2 under the pointer, -3 pressed): an
// arrow leaving a box, the usual sign for "opens the web site".
void WebLink() {
  // Index state + 1 is the file suffix: light grey for -1, bright red for -2, red for -3.
  const QColor faces[] = {kEdge.lighter(170), kRedHot, kRed};
  for (int state = 0; state < 3; ++state) {
    Draw(QStringLiteral("buttons/goweb-%1.png").arg(state + 1), 28, 28, [&](QPainter& p, QRectF) {
      p.setPen(QPen(faces[state], 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      // The box outline leaves its top-right corner open, from (13,6) to (22,15), where the arrow
      // leaves. The arrow's head meets its shaft at (23,5).
      p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(6, 6), QPointF(6, 22), QPointF(22, 22), QPointF(22, 15)}));
      p.drawLine(QPointF(12, 16), QPointF(23, 5));
      p.drawPolyline(QPolygonF({QPointF(16, 5), QPointF(23, 5), QPointF(23, 12)}));
    });
  }
}

// Drawn directly instead of through Draw: a 64 px rounded square with a red border, a thick ring
// and a stroke from its lower right. It is saved with an .ico suffix, so Qt must have a writer for
// that format, or Save reports the error and exits.
void Icon() {
  QImage image = Canvas(64, 64);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kRed, 2));
  p.setBrush(QColor(0x14, 0x14, 0x17));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setPen(QPen(kRedHot, 7, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(30, 30), 15, 15);
  p.drawLine(QPointF(38, 38), QPointF(49, 49));
  p.end();
  Save("icons/logo.ico", image);
}

}  // namespace

// Rows of the wheel-function menu (-1 normal, -2 under the pointer, -3 chosen), stretched
// over each row: a dark strip with a hairline, a red glow, and a full red bar with a
// bright left edge.
void MenuRows() {
  // Three 298 x 25 strips. The normal one gets a hairline along the bottom, inset 8 px at each
  // side.
  Draw("controls/menu-item-1.png", 298, 25, [](QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x1c, 0x1c, 0x1f));
    g.setColorAt(1, QColor(0x0c, 0x0c, 0x0e));
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left() + 8, r.bottom() - 1, r.width() - 16, 1), Alpha(kEdge, 140));
  });
  Draw("controls/menu-item-2.png", 298, 25, [](QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Alpha(kRed, 40));
    g.setColorAt(0.5, Alpha(kRed, 150));
    g.setColorAt(1, Alpha(kRed, 40));
    p.fillRect(r, g);
    // The hot row has a 2 px red left edge; the chosen row below has a 3 px bright one.
    p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), kRed);
  });
  Draw("controls/menu-item-3.png", 298, 25, [](QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kRedDeep);
    g.setColorAt(0.5, kRed);
    g.setColorAt(1, kRedDeep);
    p.fillRect(r, g);
    p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), kRedHot);
  });
}

int main(int argc, char** argv) {
  // The application object exists before any QFont or text drawing, which Qt needs for fonts. It
  // is built before the argument check.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_skin <images folder>\n");
    return 2;
  }
  // Must come before the drawing calls, since Save builds every path from it.
  gRoot = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/0409");
  // The groups write separate files and do not depend on each other. The order only decides which
  // files already exist if a Save ends the run early.
  Backgrounds();
  Buttons();
  Controls();
  MenuRows();
  WebLink();
  Icon();
  // Reaching here means every Save succeeded, because a failed Save ends the process with status
  // 1.
  return 0;
}
