#pragma once
// The warnings a program part logs while one of these is alive; the message handler before
// it is put back.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorv::test {

class LoggedWarnings {
 public:
  LoggedWarnings() : previous_(qInstallMessageHandler(&LoggedWarnings::Take)) { Lines().clear(); }
  ~LoggedWarnings() {
    qInstallMessageHandler(previous_);
    Lines().clear();
  }
  LoggedWarnings(const LoggedWarnings&) = delete;
  LoggedWarnings& operator=(const LoggedWarnings&) = delete;

  static QStringList& Lines() {
    static QStringList lines;
    return lines;
  }

 private:
  static void Take(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) Lines().append(text);
  }
  QtMessageHandler previous_;
};

}  // namespace quorv::test
