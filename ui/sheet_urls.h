#pragma once
// The url(...) of a Qt style sheet, as its parser takes them: "url(", blanks, a name bare or
// quoted (with ' or "), blanks, ")". Whatever a sheet names there, Qt opens by path itself.
#include <QString>
#include <functional>
#include <optional>

namespace quorv {

// Gives the name to put in place of `named` (the name as the sheet's parser reads it), or
// nullopt to leave nothing there: "url()". A name that cannot stand bare in a url() (with a
// blank, a quote, a bracket or a backslash) counts as nullopt.
using TSheetUrlReplacement = std::function<std::optional<QString>(const QString& named)>;

// `sheet` with each url(...) written again as url(<replacement>). A name holding a
// backslash (an escape the parser would turn into another name) and any "url(" not in one
// of the forms above (so one Qt's parser might read otherwise) become "url()" without
// asking `replace`. So every "url(" left, in any case, starts a url() that `replace` gave
// or an empty one.
QString ReplaceSheetUrls(const QString& sheet, const TSheetUrlReplacement& replace);

}  // namespace quorv
