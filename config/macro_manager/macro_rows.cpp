#include "config/macro_manager/macro_rows.h"

#include <QLineEdit>
#include <QListWidgetItem>
#include <QPainter>

#include "ui/controls/skin_label.h"
#include "ui/controls/vg_bitmap.h"
#include "ui/image_data_base.h"
#include "ui/language/translate.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

constexpr int kIconSize = 16;
constexpr int kUpIndent = 15;
constexpr int kErrorIconSize = 18;
constexpr int kDelayTextWidth = 100;
// The room a row's text leaves free at the row's right end.
constexpr int kTextRightMargin = 6;
// How many fitted texts a delegate keeps per kind of row before it starts afresh: every
// key name and a screenful of delays, without growing with every delay ever shown.
constexpr int kKeptFits = 512;
constexpr Qt::Alignment kActionRowTextAlignment = Qt::AlignLeft | Qt::AlignVCenter;
const QColor kDelayTextColor(0xff, 0x5a, 0x63);

struct TTemplateLook {
  const char* binding;
  const char* icon;  // in the skin's "controls" folder
  int iconLeft;
  bool iconVisible;
  int textLeft;
};

TTemplateLook LookOf(TActionRowTemplate kind) {
  switch (kind) {
    case TActionRowTemplate::ListItemKeyDown:
      return {"KEYDOWN", "macro-action-item-flag-down.png", kStatusColumn, true, kButtonColumn};
    case TActionRowTemplate::ListItemKeyUp:
      return {"KEYUP", "macro-action-item-flag-up.png", kStatusColumn + kUpIndent, true, kButtonColumn + kUpIndent};
    case TActionRowTemplate::ListItemMouseDown:
      return {"MOUSEDOWN", "macro-action-item-mouse-flag-down.png", kStatusColumn, true, kButtonColumn};
    case TActionRowTemplate::ListItemMouseUp:
      return {"MOUSEUP", "macro-action-item-mouse-flag-up.png", kStatusColumn + kUpIndent, true,
              kButtonColumn + kUpIndent};
    case TActionRowTemplate::ListItemDelay:
      break;
  }
  return {"DELAY", "macro-action-item-flag-delay.png", kStatusColumn, false, kElapsedColumn};
}

constexpr TActionRowTemplate kTemplates[] = {TActionRowTemplate::ListItemKeyDown, TActionRowTemplate::ListItemKeyUp,
                                             TActionRowTemplate::ListItemMouseDown, TActionRowTemplate::ListItemMouseUp,
                                             TActionRowTemplate::ListItemDelay};

// The digits of a number box's text without its prefix and suffix; empty when it holds
// anything else.
QString DigitsOf(const TSkinNumberBox& box, const QString& input) {
  QString text = input;
  if (!box.prefix().isEmpty() && text.startsWith(box.prefix())) text.remove(0, box.prefix().size());
  if (!box.suffix().isEmpty() && text.endsWith(box.suffix())) text.chop(box.suffix().size());
  text = text.trimmed();
  for (const QChar c : text) {
    if (!c.isDigit()) return QString();
  }
  return text;
}

// The word the row's status picture stands for: a pressed or a released key or button;
// a delay has none.
const char* StatusWordOf(TActionRowTemplate kind) {
  switch (kind) {
    case TActionRowTemplate::ListItemKeyDown:
    case TActionRowTemplate::ListItemMouseDown:
      return "Down";
    case TActionRowTemplate::ListItemKeyUp:
    case TActionRowTemplate::ListItemMouseUp:
      return "Up";
    case TActionRowTemplate::ListItemDelay:
      break;
  }
  return nullptr;
}

// An action row reads out what it draws: its text, then down or up as its picture shows,
// in the language in force when it is read (the manager may outlive a change of language).
class TActionRow : public QListWidgetItem {
 public:
  QVariant data(int role) const override {
    if (role != Qt::AccessibleTextRole) return QListWidgetItem::data(role);
    const QString text = QListWidgetItem::data(kRowTextRole).toString().trimmed();
    const char* status = StatusWordOf(static_cast<TActionRowTemplate>(QListWidgetItem::data(kRowTemplateRole).toInt()));
    if (!status) return text;
    const QString word = Translate(QString::fromLatin1(status));
    return text.isEmpty() ? word : text + u' ' + word;
  }
};

}  // namespace

QListWidgetItem* NewActionRow(TActionRowTemplate kind, const QString& text) {
  auto* row = new TActionRow;
  row->setSizeHint(QSize(kActionRowWidth, kActionRowHeight));
  row->setData(kRowBindingRole, QString::fromLatin1(LookOf(kind).binding));
  row->setData(kRowTemplateRole, static_cast<int>(kind));
  SetActionRowText(*row, text);
  return row;
}

void SetActionRowText(QListWidgetItem& row, const QString& text) { row.setData(kRowTextRole, text); }

QRect ActionRowTextRect(TActionRowTemplate kind) {
  const int left = LookOf(kind).textLeft;
  // A key or mouse row leaves the column of the delays empty, so its text may run on to
  // the row's end: key names and their translations are longer than the column "BUTTON".
  const int right = kind == TActionRowTemplate::ListItemDelay ? kElapsedColumn + kDelayTextWidth
                                                                : kActionRowWidth - kTextRightMargin;
  return QRect(left, 0, right - left, kActionRowHeight);
}

QListWidgetItem* NewMacroRow(const QString& name, int width) {
  auto* row = new QListWidgetItem(name);
  row->setSizeHint(QSize(width, kMacroRowHeight));
  row->setData(kRowBindingRole, QStringLiteral("MACRO"));
  row->setData(kRowErrorIconRole, false);
  return row;
}

// --- the action rows ---

TActionRowDelegate::TActionRowDelegate(QAbstractItemDelegate* base, TImageDataBase& store, QWidget* list)
    : QStyledItemDelegate(list),
      FBase(base),
      FFont(SkinFont(QStringLiteral("Myriad Pro"), 13, false)),
      FDelayFont(SkinFont(QStringLiteral("Myriad Pro"), 13, true)) {
  for (const TActionRowTemplate kind : kTemplates) {
    // Through a bitmap slot, so the picture is found and cached the way every control's is.
    TvgBitmap picture;
    store.AssignIMAGE(picture, QString::fromLatin1(LookOf(kind).icon), QStringLiteral("controls"), QString());
    FIcons[static_cast<std::size_t>(kind)] = picture.Image();
  }
  auto* style = new TSkinLabel(QString(), list);
  style->setObjectName(QStringLiteral("ActionRowTextStyle"));
  style->SetStyleLookup(QStringLiteral("mylabel"));
  style->hide();
  FTextStyle = style;
}

QSize TActionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return FBase->sizeHint(option, index);
}

void TActionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  FBase->paint(painter, option, index);
  const QVariant kindData = index.data(kRowTemplateRole);
  if (!kindData.isValid()) return;
  const auto kind = static_cast<TActionRowTemplate>(kindData.toInt());
  const TTemplateLook look = LookOf(kind);
  const QPoint origin = option.rect.topLeft();

  painter->save();
  painter->setClipRect(option.rect, Qt::IntersectClip);
  const QImage& icon = FIcons[static_cast<std::size_t>(kind)];
  if (look.iconVisible && !icon.isNull()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF target(origin.x() + look.iconLeft, origin.y() + (kActionRowHeight - kIconSize) / 2, kIconSize,
                        kIconSize);
    painter->drawImage(target, icon, QRectF(icon.rect()));
  }
  const bool delay = kind == TActionRowTemplate::ListItemDelay;
  QColor color = kDelayTextColor;
  if (!delay && FTextStyle) {
    FTextStyle->ensurePolished();
    color = FTextStyle->palette().color(QPalette::WindowText);
  }
  painter->setPen(color);
  const QRect room = ActionRowTextRect(kind).translated(origin);
  // The rule every skinned control fits its text by: its own face, one step smaller, and
  // cut only when even that is not enough.
  DrawFittedText(*painter, room, kActionRowTextAlignment, KeptFit(kind, index.data(kRowTextRole).toString()));
  painter->restore();
}

const QFont& TActionRowDelegate::TextFont(TActionRowTemplate kind) const {
  return kind == TActionRowTemplate::ListItemDelay ? FDelayFont : FFont;
}

const TTextFit::TDrawn& TActionRowDelegate::KeptFit(TActionRowTemplate kind, const QString& text) const {
  QHash<QString, TTextFit>& fits = FFits[static_cast<std::size_t>(kind)];
  if (fits.size() >= kKeptFits && !fits.contains(text)) fits.clear();
  return fits[text].For(TextFont(kind), text, ActionRowTextRect(kind), kActionRowTextAlignment);
}

// --- the macro rows ---

TMacroRowDelegate::TMacroRowDelegate(QAbstractItemDelegate* base, const QImage& errorIcon, QObject* parent)
    : QStyledItemDelegate(parent), FBase(base), FErrorIcon(errorIcon) {}

QSize TMacroRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return FBase->sizeHint(option, index);
}

void TMacroRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  FBase->paint(painter, option, index);
  if (!index.data(kRowErrorIconRole).toBool() || FErrorIcon.isNull()) return;
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  // At the right of the row as the template is wide (the list's width), which is where the
  // skin places it even where the list's frame takes a pixel or two of the row.
  const QSize hint = index.data(Qt::SizeHintRole).toSize();
  const int width = hint.isValid() ? hint.width() : option.rect.width();
  const QRectF target(option.rect.left() + width - kErrorIconSize - 4,
                      option.rect.top() + (kMacroRowHeight - kErrorIconSize) / 2, kErrorIconSize, kErrorIconSize);
  painter->drawImage(target, FErrorIcon, QRectF(FErrorIcon.rect()));
  painter->restore();
}

// --- the delay editor ---

TDelayEditBox::TDelayEditBox(QWidget* parent) : TSkinNumberBox(parent) {}

QValidator::State TDelayEditBox::validate(QString& input, int& pos) const {
  const QValidator::State state = TSkinNumberBox::validate(input, pos);
  if (state != QValidator::Invalid) return state;
  // Digits past the maximum are still a number the user means; fixup takes the maximum.
  return DigitsOf(*this, input).isEmpty() ? state : QValidator::Intermediate;
}

void TDelayEditBox::fixup(QString& input) const {
  TSkinNumberBox::fixup(input);
  const QString digits = DigitsOf(*this, input);
  if (digits.isEmpty()) return;
  // Too many digits for any integer are beyond the maximum as well.
  bool ok = false;
  const qlonglong value = digits.toLongLong(&ok);
  if (!ok || value > maximum()) input = textFromValue(maximum());
  else if (value < minimum()) input = textFromValue(minimum());
}

QImage MacroErrorIcon() {
  QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0xff, 0xd0, 0xd0), 2));
  painter.setBrush(QColor(0xe0, 0x14, 0x1e));
  painter.drawEllipse(QRectF(2, 2, 32, 32));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(15.5, 8, 5, 13), 2, 2);
  painter.drawEllipse(QRectF(15.5, 23.5, 5, 5));
  return image;
}

}  // namespace quorv
