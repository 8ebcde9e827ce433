/*
 * Implements the script Date class on times held as milliseconds since the start of 1970 in UTC,
 * with NaN for an invalid date. fieldsOf splits such a time into calendar fields and
 * timeFromFields puts them together again; neither knows about time zones. Local getters and
 * setters add localOffset before splitting, and local fields go back through utcFromLocal. The
 * time lives in the object's primitive value, which timeOf reads and the setters replace.
 * installDate registers most getters and setters from tables, once for local time and once for
 * UTC.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace avm1::builtins {

namespace {

constexpr double msPerDay = 86400000.0;

// Counts days from 1 January 1970. Years are taken to begin in March, which puts the leap day
// last, and are grouped in eras of 400 years, or 146097 days. For January 1970, y is 1969, era 4,
// yoe 369 and doy 306, so doe is 135080; 584388 + 135080 - 719468 gives 0.
double daysFromCivil(double year, double month)
{
    // month is 0-based and may overflow; fold it into the year first.
    year += std::floor(month / 12);
    // fmod keeps the sign, so month -1 stays -1 and becomes 11, December of the year already
    // lowered above.
    month = std::fmod(month, 12);
    if (month < 0)
        month += 12;
    const double y = month < 2 ? year - 1 : year;
    const double era = std::floor(y / 400);
    const double yoe = y - era * 400;
    const double mp = std::fmod(month + 10, 12);
    // Gives the days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    const double doy = std::floor((153 * mp + 2) / 5);
    const double doe = yoe * 365 + std::floor(yoe / 4) - std::floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
}

// Calendar fields as doubles, so that large or overflowing values need no casts. Month counts from
// 0, date from 1, and day from 0 for Sunday. day is filled in by fieldsOf and ignored by
// timeFromFields. The member order matters to timeFromArguments, which fills them by position.
struct Fields
{
    double year = 0, month = 0, date = 1, hours = 0, minutes = 0, seconds = 0, ms = 0, day = 0;
};

Fields fieldsOf(double time)
{
    Fields f;
    // Flooring keeps the rest non-negative before 1970: -1 gives day -1 and a rest of 86399999,
    // which is 23:59:59.999.
    const double days = std::floor(time / msPerDay);
    double rest = time - days * msPerDay;
    f.hours = std::floor(rest / 3600000);
    rest -= f.hours * 3600000;
    f.minutes = std::floor(rest / 60000);
    rest -= f.minutes * 60000;
    f.seconds = std::floor(rest / 1000);
    f.ms = rest - f.seconds * 1000;
    // Day 0 was a Thursday, hence the 4. The second fmod brings negative results back into 0 to 6,
    // so day -5 gives 6, Saturday.
    f.day = std::fmod(std::fmod(days + 4, 7) + 7, 7);
    const double z = days + 719468;
    const double era = std::floor(z / 146097);
    const double doe = z - era * 146097;
    // Takes out the leap days passed so far before dividing by 365. The last term matters only on
    // the final day of an era, where the year would otherwise come out as 400 instead of 399.
    const double yoe =
        std::floor((doe - std::floor(doe / 1460) + std::floor(doe / 36524) - std::floor(doe / 146096)) / 365);
    const double doy = doe - (365 * yoe + std::floor(yoe / 4) - std::floor(yoe / 100));
    const double mp = std::floor((5 * doy + 2) / 153);
    f.date = doy - std::floor((153 * mp + 2) / 5) + 1;
    f.month = mp < 10 ? mp + 2 : mp - 10;
    // January and February sit at the end of a March-based year, so they belong to the next
    // calendar year.
    f.year = yoe + era * 400 + (f.month < 2 ? 1 : 0);
    return f;
}

double timeFromFields(const Fields &f)
{
    // Values beyond their usual range simply carry over, which the setters rely on: 31 January
    // moved to month 1 becomes 3 March when February has 28 days.
    return (daysFromCivil(f.year, f.month) + f.date - 1) * msPerDay + f.hours * 3600000 + f.minutes * 60000 +
           f.seconds * 1000 + f.ms;
}

double localOffset(double utc)
{
    // Casting NaN or infinity to qint64 would be undefined. The 0 does no harm to conversions, as
    // adding it to an invalid time leaves that time invalid.
    if (!std::isfinite(utc))
        return 0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(utc), QTimeZone::systemTimeZone());
    return at.offsetFromUtc() * 1000.0;
}

// The UTC time of a local one, with the offset of the moment it names.
double utcFromLocal(double local) { return local - localOffset(local - localOffset(local)); }

// Anything that is not a Date, null included, reads as NaN, so the getters need no type check of
// their own.
double timeOf(Object *self)
{
    return self && self->kind() == Object::Kind::Date ? self->primitive().number() : std::nan("");
}

// new Date(year, month[, date, hours, minutes, seconds, ms]) in local time; years 0-99 mean 1900-1999.
double timeFromArguments(Machine &m, Arguments args, bool utc)
{
    // Values for arguments left out: the date defaults to 1 and everything else to 0.
    double values[7] = {0, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < 7 && i < args.size(); ++i)
        values[i] = m.toNumber(args[i]);
    // One argument that is NaN or infinite makes the whole date invalid.
    for (double value : values)
        if (!std::isfinite(value))
            return std::nan("");
    if (values[0] >= 0 && values[0] <= 99)
        values[0] += 1900;
    const double local =
        timeFromFields({std::trunc(values[0]), std::trunc(values[1]), std::trunc(values[2]), std::trunc(values[3]),
                        std::trunc(values[4]), std::trunc(values[5]), std::trunc(values[6]), 0});
    // Date.UTC takes the fields as UTC already, so no offset is removed.
    return utc ? local : utcFromLocal(local);
}

// What a setter reads: its arguments fill the fields from `first` on, at most `count` of them. A first
// argument that is missing makes the date invalid unless the setter has a fallback for it; a later one
// that is missing or undefined leaves that field and the rest as they were.
struct Setter
{
    // first is an index into fieldAt's list. The two counts differ because, for instance, setHours
    // reads only the hour while setUTCHours reads up to four arguments, down to the milliseconds.
    const char *name;
    int first;
    int localCount;
    int utcCount;
    std::optional<double> fallback = std::nullopt;
};

// clang-format off
constexpr Setter setters[] = {
    {"FullYear", 0, 3, 3},
    {"Month", 1, 2, 2, 0.0},
    {"Date", 2, 1, 1},
    {"Hours", 3, 1, 4},
    {"Minutes", 4, 1, 3, -2147483648.0},
    {"Seconds", 5, 1, 2},
    {"Milliseconds", 6, 1, 1},
};
// clang-format on

double *fieldAt(Fields &f, int index)
{
    // This order has to match the indices in setters. The index is not checked, but first plus
    // count never passes 7 in that table, so the last one used is 6.
    double *const fields[] = {&f.year, &f.month, &f.date, &f.hours, &f.minutes, &f.seconds, &f.ms};
    return fields[index];
}

double setFields(Machine &m, Object *self, Arguments args, int first, int count, bool utc,
                 std::optional<double> fallback, bool shortYear = false)
{
    const double time = timeOf(self);
    Fields f = fieldsOf(utc ? time : time + localOffset(time));
    f.ms = std::trunc(f.ms);
    // Until the fields are put together, result only marks whether the date is still valid. An
    // invalid date starts as NaN, so the loop is skipped and the date stays invalid whatever the
    // arguments.
    double result = std::isfinite(time) ? 0 : std::nan("");
    for (int i = 0; i < count && std::isfinite(result); ++i) {
        const bool given = size_t(i) < args.size() && !(i > 0 && args[size_t(i)].isUndefined());
        if (!given && i > 0)
            break;
        double value = given ? m.toNumber(args[size_t(i)]) : std::nan("");
        // The fallback also replaces a first argument that converts to NaN or infinity, so
        // setMonth() without arguments selects January.
        if (i == 0 && fallback && !std::isfinite(value))
            value = *fallback;
        value = std::trunc(value);
        if (!std::isfinite(value))
            result = std::nan("");
        else if (shortYear && value >= 0 && value < 100)
            value += 1900;
        *fieldAt(f, first + i) = value;
    }
    if (std::isfinite(result)) {
        const double fromFields = timeFromFields(f);
        // Uses the offset in force at the new moment, so a change that crosses a daylight saving
        // switch keeps the hour shown on the clock.
        result = utc ? fromFields : utcFromLocal(fromFields);
    }
    self->setPrimitive(result);
    return result;
}

QString dateText(double time)
{
    // Has to come first, as the fields of an invalid time are NaN and can't be used as indices
    // into the name tables.
    if (!std::isfinite(time))
        return QStringLiteral("Invalid Date");
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const double offset = localOffset(time);
    const Fields f = fieldsOf(time + offset);
    const int minutes = int(offset / 60000);
    // Each arg call fills the lowest place marker left, so the calls must stay in the order of the
    // numbers. The sign is written apart from the absolute offset: -210 minutes gives GMT-0330.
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
    // Called without new, Date ignores its arguments and returns the current time as text; the
    // second function builds the object.
    FunctionObject *date = machine.newClass(
        prototype,
        [](Machine &, Object *, Arguments) -> Value { return dateText(double(QDateTime::currentMSecsSinceEpoch())); },
        [](Machine &m, Object *, Arguments args) -> Value {
            Object *object = m.newObject(nullptr, Object::Kind::Date);
            double time = double(QDateTime::currentMSecsSinceEpoch());
            // A single argument is a time in milliseconds, not a year: new Date(2000) is two
            // seconds into 1970.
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
    for (const bool utc : {false, true}) {
        machine.defineMethod(prototype, utc ? QStringLiteral("getUTCYear") : QStringLiteral("getYear"),
                             [utc](Machine &, Object *self, Arguments) -> Value {
                                 const double time = timeOf(self);
                                 if (!std::isfinite(time))
                                     return std::nan("");
                                 // Counts from 1900, so 2005 gives 105.
                                 return fieldsOf(utc ? time : time + localOffset(time)).year - 1900;
                             });
        for (const Setter &setter : setters) {
            const QString methodName =
                QStringLiteral("set%1%2").arg(utc ? QStringLiteral("UTC") : QString(), QLatin1String(setter.name));
            // Capturing the setter by reference is sound because the table has static storage and
            // outlives every closure.
            machine.defineMethod(prototype, methodName,
                                 [&setter, utc](Machine &m, Object *self, Arguments args) -> Value {
                                     if (!self || self->kind() != Object::Kind::Date)
                                         return {};
                                     return setFields(m, self, args, setter.first,
                                                      utc ? setter.utcCount : setter.localCount, utc, setter.fallback);
                                 });
        }
    }
    machine.defineMethod(prototype, QStringLiteral("setYear"), [](Machine &m, Object *self, Arguments args) -> Value {
        if (!self || self->kind() != Object::Kind::Date)
            return {};
        // Unlike setFullYear, this reads 0 to 99 as 1900 to 1999, and it uses only its first
        // argument.
        return setFields(m, self, args, 0, 1, false, std::nullopt, true);
    });
    machine.defineMethod(prototype, QStringLiteral("getTime"),
                         [](Machine &, Object *self, Arguments) -> Value { return timeOf(self); });
    machine.defineMethod(prototype, QStringLiteral("valueOf"),
                         [](Machine &, Object *self, Arguments) -> Value { return timeOf(self); });
    // The sign is turned round: a zone one hour ahead of UTC gives -60.
    machine.defineMethod(
        prototype, QStringLiteral("getTimezoneOffset"),
        [](Machine &, Object *self, Arguments) -> Value { return -localOffset(timeOf(self)) / 60000; });
    machine.defineMethod(prototype, QStringLiteral("setTime"), [](Machine &m, Object *self, Arguments args) -> Value {
        if (!self || self->kind() != Object::Kind::Date)
            return {};
        const double number = std::trunc(m.toNumber(argument(args, 0)));
        // Infinity is stored as NaN too, so an invalid date set here has a single form.
        const double time = std::isfinite(number) ? number : std::nan("");
        self->setPrimitive(time);
        return time;
    });
    machine.defineMethod(prototype, QStringLiteral("toString"),
                         [](Machine &, Object *self, Arguments) -> Value { return dateText(timeOf(self)); });
}

} // namespace avm1::builtins
