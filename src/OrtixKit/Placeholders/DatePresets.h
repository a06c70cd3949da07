#pragma once

#include "Placeholders/DatePreset.h"

#include <QList>

// The date menu of the snippet editor, in menu order.
namespace DatePresets {

// Fixed dates and times of the current moment.
const QList<DatePreset> &all();

// Dates a day, a week and a month from now.
const QList<DatePreset> &relative();

} // namespace DatePresets
