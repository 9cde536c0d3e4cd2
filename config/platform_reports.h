#pragma once
// Reports that the core raises without a window of its own (a missing hook library) are
// shown as the platform's message box, with no owner window, in both programs.
namespace quorv {

void InstallPlatformReports();

}  // namespace quorv
