/*
 * Keeps one program-wide translate function in a static; Translate calls it when one is set and
 * otherwise returns the text unchanged.
 */
#include "ui/language/translate.h"

namespace quorv {
namespace {

TTranslateFunction& Installed() {
  static TTranslateFunction translate;
  return translate;
}

}  // namespace

void SetTranslateFunction(TTranslateFunction translate) { Installed() = std::move(translate); }

QString Translate(const QString& text) {
  const TTranslateFunction& translate = Installed();
  return translate ? translate(text) : text;
}

}  // namespace quorv
