#pragma once
// Every text a window shows passes through Translate first. The language component
// installs its lookup here when it is created; until then (and in tests) the texts are
// shown as they are.
#include <QString>
#include <functional>

namespace quorv {

using TTranslateFunction = std::function<QString(const QString& text)>;

// Installs the program-wide translation; an empty function restores the identity.
void SetTranslateFunction(TTranslateFunction translate);
QString Translate(const QString& text);

}  // namespace quorv
