/*
 * Gives scripts the Date class on plain arithmetic over milliseconds since 1970 in UTC. A Date
 * object keeps just that one number as its primitive, NaN when invalid; timeOf reads it, fieldsOf
 * splits it into calendar fields and timeFromFields puts fields together again. These conversions
 * know no time zone: local getters and dateText add localOffset before splitting, and the local
 * constructor subtracts it after joining. QDateTime serves only for the current time and the zone
 * offset.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace avm1::builtins {

namespace {

constexpr double msPerDay = 86400000.0;

double daysFromCivil(double year, double month)
{
    // month is 0-based and may overflow; fold it into the year first.
    year += std::floor(month / 12);
    // Month 14 of 2020 is month 2 of 2021; month -1 leaves a remainder of -1, which the next step
    // lifts to 11.
    month = std::fmod(month, 12);
    if (month < 0)
        month += 12;
    // Years are counted from March here, so the leap day falls at the end, and January and
    // February belong to the year before.
    const double y = month < 2 ? year - 1 : year;
    const double era = std::floor(y / 400);
    const double yoe = y - era * 400;
    const double mp = std::fmod(month + 10, 12);
    // Gives the days before the month: 0 for March (mp 0), 31 for April, 306 for January (mp 10).
    const double doy = std::floor((153 * mp + 2) / 5);
    const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    // A 400-year era has 146097 days, and 719468 shifts the zero to 1 January 1970: there era is
    // 4, doe 135080, and the sum is 0.
    return era * 146097 + doe - 719468;
}

struct Fields
{
    double year = 0, month = 0, date = 1, hours = 0, minutes = 0, seconds = 0, ms = 0, day = 0;
};

Fields fieldsOf(double time)
{
    Fields f;
    // floor keeps times before 1970 right: -1 gives day -1 with 86399999 ms left, which is
    // 23:59:59.999.
    const double days = std::floor(time / msPerDay);
    double rest = time - days * msPerDay;
    f.hours = std::floor(rest / 3600000);
    rest -= f.hours * 3600000;
    f.minutes = std::floor(rest / 60000);
    rest -= f.minutes * 60000;
    f.seconds = std::floor(rest / 1000);
    f.ms = rest - f.seconds * 1000;
    // Day 0 was a Thursday, hence the 4. The second fmod lifts negative remainders: day -5 gives
    // 6, a Saturday.
    f.day = std::fmod(std::fmod(days + 4, 7) + 7, 7);
    const double z = days + 719468;
    const double era = std::floor(z / 146097);
    const double doe = z - era * 146097;
    // Takes the leap days out of the era's day count before dividing by 365, so that the last day
    // of a leap year does not start the next one.
    const double yoe =
        std::floor((doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    const double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    const double mp = std::floor((5 * doy + 2) / 153);
    f.date = doy - std::floor((153 * mp + 2) / 5) + 1;
    // Back from March-based months: mp 0 is month 2, and mp 10 is month 0, whose year is one
    // higher than counted.
    f.month = mp < 10 ? mp + 2 : mp - 10;
    f.year = yoe + era * 400 + (f.month < 2 ? 1 : 0);
    return f;
}

double timeFromFields(const Fields &f)
{
    // Too large values carry over by themselves, so date 32 of January is 1 February. The day
    // field is not read.
    return (daysFromCivil(f.year, f.month) + f.date - 1) * msPerDay + f.hours * 3600000 + f.minutes * 60000 +
           f.seconds * 1000 + f.ms;
}

double localOffset(double utc)
{
    // Converting NaN or an infinity to qint64 is undefined, so they leave first.
    if (!std::isfinite(utc))
        return 0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(utc), QTimeZone::systemTimeZone());
    return at.offsetFromUtc() * 1000.0;
}

double timeOf(Object *self)
{
    return self && self->kind() == Object::Kind::Date ? self->primitive().number() : std::nan("");
}

// new Date(year, month[, date, hours, minutes, seconds, ms]) in local time; years 0-99 mean 1900-1999.
double timeFromArguments(Machine &m, Arguments args, bool utc)
{
    double values[7] = {0, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < 7 && i < args.size(); ++i)
        values[i] = m.toNumber(args[i]);
    for (double value : values)
        if (!std::isfinite(value))
            return std::nan("");
    if (values[0] >= 0 && values[0] <= 99)
        values[0] += 1900;
    const double local =
        timeFromFields({std::trunc(values[0]), std::trunc(values[1]), std::trunc(values[2]), std::trunc(values[3]),
                        std::trunc(values[4]), std::trunc(values[5]), std::trunc(values[6]), 0});
    // localOffset wants UTC, so a first guess is refined once. With a change from +1 to +2 hours
    // at 01:00 UTC, local 01:30 first reads +2, which gives 23:30; the offset there is +1, and the
    // result is 00:30 UTC.
    return utc ? local : local - localOffset(local - localOffset(local));
}

QString dateText(double time)
{
    if (!std::isfinite(time))
        return QStringLiteral("Invalid Date");
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double offset = localOffset(time);
    const Fields f = fieldsOf(time + offset);
    // The sign is printed apart, so hours and minutes come from the absolute value: -210 gives
    // GMT-0330.
    const int minutes = int(offset / 60000);
    return QStringLiteral("%1 %2 %3 %4:%5:%6 GMT%7%8%9 %10")
        .arg(QLatin1String(days[int(f.day)]), QLatin1String(months[int(f.month)]))
        .arg(int(f.date))
        .arg(int(f.hours), 2, 10, QLatin1Char('0'))
        .arg(int(f.minutes), 2, 10, QLatin1Char('0'))
        .arg(int(f.seconds), 2, 10, QLatin1Char('0'))
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
        .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'))
        .arg(int(f.year));
}

} // namespace

void installDate(Machine &machine, Object *prototype)
{
    FunctionObject *date = machine.newClass(
        prototype,
        [](Machine &, Object *, Arguments) -> Value { return dateText(double(QDateTime::currentMSecsSinceEpoch())); },
        [](Machine &m, Object *, Arguments args) -> Value {
            Object *object = m.newObject(nullptr, Object::Kind::Date);
            double time = double(QDateTime::currentMSecsSinceEpoch());
            // A single argument is a time in milliseconds, not a year.
            if (args.size() == 1)
                time = m.toNumber(args[0]);
            else if (args.size() > 1)
                time = timeFromArguments(m, args, false);
            object->setPrimitive(time);
            return object;
        });
    machine.global()->define(QStringLiteral("Date"), date, DontEnum);
    machine.defineMethod(date, QStringLiteral("UTC"), [](Machine &m, Object *, Arguments args) -> Value {
        return timeFromArguments(m, args, true);
    });

    using Getter = double (*)(const Fields &);
    // clang-format off
    const std::pair<const char *, Getter> getters[] = {
        {"FullYear", [](const Fields &f) { return f.year; }},
        {"Month", [](const Fields &f) { return f.month; }},
        {"Date", [](const Fields &f) { return f.date; }},
        {"Day", [](const Fields &f) { return f.day; }},
        {"Hours", [](const Fields &f) { return f.hours; }},
        {"Minutes", [](const Fields &f) { return f.minutes; }},
        {"Seconds", [](const Fields &f) { return f.seconds; }},
        {"Milliseconds", [](const Fields &f) { return f.ms; }},
    };
    // clang-format on
    for (const auto &[name, getter] : getters) {
        // Each name gives a local and a UTC getter, such as getHours and getUTCHours.
        for (const bool utc : {false, true}) {
            const QString methodName =
                QStringLiteral("get%1%2").arg(utc ? QStringLiteral("UTC") : QString(), QLatin1String(name));
            machine.defineMethod(prototype, methodName,
                                 [getter = getter, utc](Machine &, Object *self, Arguments) -> Value {
                                     const double time = timeOf(self);
                                     if (!std::isfinite(time))
                                         return std::nan("");
                                     return getter(fieldsOf(utc ? time : time + localOffset(time)));
                                 });
        }
    }
    machine.defineMethod(prototype, QStringLiteral("getYear"), [](Machine &, Object *self, Arguments) -> Value {
        const double time = timeOf(self);
        return std::isfinite(time) ? fieldsOf(time + localOffset(time)).year - 1900 : std::nan("");
    });
    machine.defineMethod(prototype, QStringLiteral("getTime"),
                         [](Machine &, Object *self, Arguments) -> Value { return timeOf(self); });
    machine.defineMethod(prototype, QStringLiteral("valueOf"),
                         [](Machine &, Object *self, Arguments) -> Value { return timeOf(self); });
    // The sign is turned round: a zone two hours ahead of UTC gives -120.
    machine.defineMethod(
        prototype, QStringLiteral("getTimezoneOffset"),
        [](Machine &, Object *self, Arguments) -> Value { return -localOffset(timeOf(self)) / 60000; });
    machine.defineMethod(prototype, QStringLiteral("setTime"), [](Machine &m, Object *self, Arguments args) -> Value {
        if (!self || self->kind() != Object::Kind::Date)
            return {};
        const double time = m.toNumber(argument(args, 0));
        self->setPrimitive(time);
        return time;
    });
    machine.defineMethod(prototype, QStringLiteral("toString"),
                         [](Machine &, Object *self, Arguments) -> Value { return dateText(timeOf(self)); });
}

} // namespace avm1::builtins
