#include "ui/sheet_urls.h"

#include <QRegularExpression>

namespace quorv {
namespace {

// Whether `name` stands in a url() without quotes as itself, and ends where the url() does.
bool IsBareName(const QString& name) {
  for (const QChar c : name) {
    if (c.isSpace() || c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\') return false;
  }
  return true;
}

}  // namespace

QString ReplaceSheetUrls(const QString& sheet, const TSheetUrlReplacement& replace) {
  static const QRegularExpression kStart(QStringLiteral("url\\("), QRegularExpression::CaseInsensitiveOption);
  // A quoted name (escapes taken whole, also a line break) or a bare one, blanks around.
  static const QRegularExpression kUrl(
      QStringLiteral(R"re(url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|((?:[^\s"'()\\]|\\.)*))\s*\))re"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString out;
  out.reserve(sheet.size());
  qsizetype from = 0;
  for (qsizetype at = sheet.indexOf(kStart, from); at >= 0; at = sheet.indexOf(kStart, from)) {
    out += QStringView(sheet).mid(from, at - from);
    const QRegularExpressionMatch url = kUrl.match(sheet, at, QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
    if (!url.hasMatch()) {
      // Not a form read here: Qt's parser could still take a name from it. What follows is
      // looked at again, as the rest of the sheet.
      out += QStringLiteral("url()");
      from = at + 4;
      continue;
    }
    const QString named = url.captured(1) + url.captured(2) + url.captured(3);
    std::optional<QString> replacement;
    if (!named.contains(u'\\')) replacement = replace(named);
    if (replacement && !IsBareName(*replacement)) replacement.reset();
    out += QStringLiteral("url(") + replacement.value_or(QString()) + u')';
    from = url.capturedEnd();
  }
  out += QStringView(sheet).mid(from);
  return out;
}

}  // namespace quorv
