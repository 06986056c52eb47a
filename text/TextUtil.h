#pragma once

#include <QString>

// Removes the characters U+0000 to U+0020 from both ends of the text.
QString TrimControls(const QString &text);

// The message as the general error display shows it: a "." is appended when the
// message is not empty and its last character has a code above that of ".".
QString WithClosingPeriod(const QString &message);

// Each "\r\n", and each "\r" on its own, becomes "\n".
QString LineBreaksToLf(const QString &text);

// True when both texts are equal with the letters A to Z compared without regard
// to case; every other character must match exactly, and so must the lengths.
bool SameTextIgnoringCase(QStringView a, QStringView b);

// The position of the first name in the list that equals the text when letter
// case is ignored as above, or -1.
template <typename List>
int IndexOfName(const List &names, QStringView text)
{
    int index = 0;
    for (const auto &name : names) {
        if (SameTextIgnoringCase(name, text))
            return index;
        ++index;
    }
    return -1;
}
