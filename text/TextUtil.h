#pragma once

#include <QString>

// Removes the characters U+0000 to U+0020 from both ends of the text.
QString TrimControls(const QString &text);

// The message as the general error display shows it: a "." is appended when the
// message is not empty and its last character has a code above that of ".".
QString WithClosingPeriod(const QString &message);

// Each "\r\n", and each "\r" on its own, becomes "\n".
QString LineBreaksToLf(const QString &text);
