/*
 * Converts between calendar fields and TDateTime through std::chrono day counts, which start at
 * 1970-01-01. Each count is shifted by the 25569 days between 1899-12-30 and that date.
 */
#include "core/date_time.h"

#include <chrono>
#include <cmath>

namespace quorv {
namespace {

// Days from 1970-01-01 to 1899-12-30.
constexpr int kUnixEpochAsDateTime = 25569;

long DaysFromCivil(int year, int month, int day) {
  using namespace std::chrono;
  return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day))
      .time_since_epoch()
      .count();
}

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const double days = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochAsDateTime);
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  // Noon on 1970-01-01 gives 25569 + 43200000 / 86400000 = 25569.5.
  return days + ms / 86400000.0;
}

double NowAsDateTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The millisecond is taken from the clock itself, because std::tm holds only whole seconds.
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, ms);
}

DateTimeFields DecodeDateTime(double value) {
  using namespace std::chrono;
  // The value is rounded to whole milliseconds first, so a value a hair under a whole second does
  // not decode one millisecond short.
  long long totalMs = std::llround(value * 86400000.0);
  long long days = totalMs / 86400000;
  long long msOfDay = totalMs % 86400000;
  // Division truncates toward zero, so a negative remainder moves the day back by one. For
  // example, -0.25 gives day -1 at 18:00, which is 1899-12-29 18:00.
  if (msOfDay < 0) { msOfDay += 86400000; --days; }
  const year_month_day ymd{sys_days(std::chrono::days(days - kUnixEpochAsDateTime))};
  DateTimeFields f{};
  f.year = static_cast<int>(ymd.year());
  f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  f.hour = static_cast<int>(msOfDay / 3600000);
  f.minute = static_cast<int>(msOfDay / 60000 % 60);
  f.second = static_cast<int>(msOfDay / 1000 % 60);
  f.millisecond = static_cast<int>(msOfDay % 1000);
  return f;
}

}  // namespace quorv
