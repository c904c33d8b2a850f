#pragma once

#include <QString>

// When this client was built, as the compiler writes it: "Jul  9 2024" and "16:29:22". The
// executable sets it from the moment of its own build; tests set what they need.
struct BuildStamp {
    QString date;
    QString time;
};

BuildStamp buildStamp();
void setBuildStamp(const BuildStamp& stamp);

// yyyymmdd from "Mmm dd yyyy"; a blank in the day counts as 0. 0 when the text is malformed.
int buildDateOf(const QString& date);
// Seconds since midnight from "hh:mm:ss".
int buildTimeOf(const QString& time);
