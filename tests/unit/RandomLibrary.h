#pragma once

#include "Model/StoreData.h"

#include <QRandomGenerator>
#include <QString>

// Varied libraries for the tests that compare the file's writer and reader with the QJsonDocument
// forms they stand in for.
namespace RandomLibrary {

// Texts that exercise every branch of string escaping: quotes, backslashes, every control
// character, DEL, Latin-1, BMP, astral characters and lone surrogates of either kind.
QString text(QRandomGenerator &random);

// Up to three groups of up to three snippets, with dates across the years the file holds, extreme
// numbers and every text of `text`.
StoreData library(QRandomGenerator &random);

} // namespace RandomLibrary
