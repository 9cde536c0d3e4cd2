#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the time of day.
// Profile records carry their creation time in this form.
#include <ctime>

namespace quorv {

// Calendar fields to TDateTime (year, month 1..12, day 1..31, time of day).
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// The current local date and time.
double NowAsDateTime();

// Back to calendar fields, for display and tests; millisecond is rounded.
struct DateTimeFields {
  int year, month, day, hour, minute, second, millisecond;
};
DateTimeFields DecodeDateTime(double value);

}  // namespace quorv
