#pragma once

class QLineEdit;

// What a typed or pasted point becomes in a decimal box. Some boxes of the plant have always
// shown a comma whatever was typed; the others keep the character as typed.
enum class DecimalPoint { AsTyped, ToComma };

// Set (true) on every box whose filter allows no minus sign, for code that checks values later.
inline constexpr char kNoMinusProperty[] = "noMinus";

// Digits 0-9 only. A paste or a typed character that would leave anything else in the box is
// refused as a whole. Text put in by code (setText) is not checked.
void installDigitFilter(QLineEdit* edit);

// Digits and at most one decimal separator, ',' or '.'; with allowNegative also a leading '-'.
// A box without allowNegative refuses a value below zero however it gets in (a paste over a
// text the filter would not have let through, say) and tells the user so.
void installDecimalFilter(QLineEdit* edit, bool allowNegative = false,
                          DecimalPoint point = DecimalPoint::AsTyped);
