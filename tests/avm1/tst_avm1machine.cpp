/*
 * Tests the AVM1 machine by assembling short text programs, running them against a fake host and
 * comparing the lines they leave in the host's output and the status they end with. Two large
 * tables hold a program, its SWF version, the expected text and the expected status per row, and
 * one runner serves both. The other tests drive the machine from the host's side: blocks sharing a
 * stack, the clock behind intervals, calls into script, garbage collection, memory charges and
 * reports of undefined names. A test builds its own Movie, so no script state passes from one row
 * to the next. Where a test runs several programs on one Movie, the later ones rely on the
 * variables, stack or pool the earlier ones left.
 */
#include "avm1/actions.h"
#include "avm1/decoder.h"
#include "avm1/machine.h"
#include "avm1/timelinemethods.h"
#include "tests/support/actionassembler.h"
#include "tests/support/fakeavm1host.h"

#include <QTest>

using avm1::Status;

// QTest keeps table cells as QVariants, so Status has to be a metatype before it can be a column.
// The macro must stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(avm1::Status)

namespace {

// A host with the clips _level0, _level0.child and _level0.child.inner, and a machine bound to it.
// Members initialise in the order they stand and are destroyed in reverse, so the host is there
// before the clips are added and outlives the machine that refers to it.
struct Movie
{
    // Must stay the first member: the initialisers of child, grandchild and machine below all use
    // it.
    FakeAvm1Host host;
    FakeClip *child = host.root()->addChild(QStringLiteral("child"));
    FakeClip *grandchild = child->addChild(QStringLiteral("inner"));
    avm1::Machine machine{host};

    // Sets limits low enough that a runaway program in the tables ends in moments, yet high enough
    // for the honest ones. Changing one can change which limit a program meets first, and so the
    // status its row expects.
    Movie()
    {
        // Endless loops end here with TooSlow. The largest honest program in these tests, the
        // garbage loop of 30,000 rounds with nine actions a round, takes about 270,000 steps and
        // fits.
        machine.setStepLimit(1'000'000);
        // A loop that pushes one value and jumps back needs about 200,000 actions to reach this,
        // well before the step limit, so its row gets StackOverflow and not TooSlow.
        machine.setStackLimit(100'000);
        // A one-letter string that doubles each round passes a million characters at the twentieth
        // doubling, 1,048,576, after few steps; its row therefore ends with OutOfMemory.
        machine.setStringLimit(1'000'000);
        // Bounds the arrays and objects that the growing rows fill one element at a time. A length
        // that is merely assigned, such as 2000000000, is not held against it.
        machine.setElementLimit(10'000);
        // Labels hold frames counted from 0 while _currentframe counts from 1, so going to "intro"
        // makes a script read 7.
        host.root()->labels()[QStringLiteral("intro")] = 6;
    }
    // Assembles the text and runs it on the given clip, or on the root when target is null. The
    // same version goes to the assembler and the machine, since text encoding and the language
    // rules both depend on it. Calls on one Movie build on each other: variables, stack and pool
    // carry over.
    Status run(const QString &program, int version = 8, avm1::Clip *target = nullptr)
    {
        // The assembled bytes are a temporary of this statement, so a function defined by the
        // program has to stay callable after they are gone; several tests call one from a later
        // run.
        return machine.run(assembleActions(program, version), version, target ? target : host.root());
    }
};

// Adds one row to either program table. Expected text is the output lines joined by line feeds,
// without one at the end. Status comes last with a default because the rows of the first table
// nearly always complete.
void addRow(const char *name, int version, const char *program, const char *expected, Status status = Status::Completed)
{
    // The cells go in by position, so their order and types must match the four addColumn calls of
    // both _data functions. Program and expectation are read as UTF-8, which lets rows hold
    // letters such as é or €.
    QTest::newRow(name) << version << QString::fromUtf8(program) << QString::fromUtf8(expected) << status;
}

} // namespace

// QTest finds the tests through the meta-object: it runs the private slots in the order declared,
// and a slot whose name ends in _data fills the table for the slot of the same name, which then
// runs once per row.
class tst_Avm1Machine final : public QObject
{
    Q_OBJECT

private slots:
    void programPrintsWhatFlashPrints_data();
    void programPrintsWhatFlashPrints();
    void badCodeStopsCleanly_data();
    // Has a table of its own but borrows the body of programPrintsWhatFlashPrints, so the columns
    // of the two tables must keep the same names and types.
    void badCodeStopsCleanly();
    void blocksShareTheStackAndThePool_data();
    void blocksShareTheStackAndThePool();
    void deeplyNestedBlocksOverflow();
    void theKnownActionsAreExactlyThoseTheMachineRuns();
    void scanFindsUnknownActionsInsideFunctions();
    void intervalsFollowTheHostClock();
    void intervalsCanCallAMethod();
    void timerReadsTheHostClock();
    void hostInstalledFunctionsAreCallable();
    void functionsSurviveGarbageCollection();
    void removedClipAddressesNothing();
    void hostCallsScriptHandlers();
    void timelineMethodsDriveTheClip();
    void functionsRunAtTheVersionTheyWereDefinedIn();
    void garbageIsCollectedWithoutTheHostAsking();
    void hostMemoryCountsAgainstTheBudget_data();
    void hostMemoryCountsAgainstTheBudget();
    void namesThatHoldNothingReachTheHost_data();
    void namesThatHoldNothingReachTheHost();
};

// In these programs push goes left to right and actions pop from the top, so the last value pushed
// is used first. Arguments are therefore pushed last first, then their count, then the callee:
// push 3, 2, 2, "add" calls add(2, 3). With callmethod the count is followed by the object and the
// method's name. Literals work the same way: push 3, 2, 1, 3; initarray makes 1,2,3.
void tst_Avm1Machine::programPrintsWhatFlashPrints_data()
{
    // The names here are what QFETCH looks up in the runner; the order is what addRow relies on.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Status>("status");

    // Numbers print with 15 significant digits, exponents from 1e15 and below 1e-5.
    addRow("0.1 + 0.2 prints 0.3", 8, "push 0.1, 0.2; add2; trace", "0.3");
    // Fifteen digits are kept, not the seventeen a double may need, so the sixteenth 3 is dropped.
    addRow("a third has 15 digits", 8, "push 1, 3; divide; trace", "0.333333333333333");
    addRow("1e21 prints in exponent form", 8, "push 1e21; trace", "1e+21");
    // Trace pops the top first, so 1e14 prints before 1e15. It is the largest power of ten still
    // written out, with fifteen digits.
    addRow("1e15 is the first exponent form", 8, "push 1e15, 1e14; trace; trace", "100000000000000\n1e+15");
    // Read the output from the last pushed value back: -1.5, then 1e-7 in exponent form, then
    // 0.00001, the smallest power of ten still written plainly.
    addRow("small numbers", 8, "push 0.00001, 0.0000001, -1.5; trace; trace; trace", "-1.5\n1e-7\n0.00001");
    // 2147483648 is one more than a signed 32-bit integer holds, so the value has to travel as a
    // double; printing it through an int would give a negative number. The larger one is rounded
    // to fifteen digits, which turns ...9012345678 into ...9012346.
    addRow("large integers beyond 32 bits", 8, "push 2147483648, 1.2345678901234568e20; trace; trace",
           "1.23456789012346e+20\n2147483648");
    addRow("division by zero", 8, "push 1, 0; divide; trace; push -1, 0; divide; trace", "Infinity\n-Infinity");
    // SWF 4 has no infinity to show: the same division that prints Infinity in version 8 gives the
    // text #ERROR#.
    addRow("division by zero in SWF 4", 4, "push 1, 0; divide; trace", "#ERROR#");
    addRow("a word is not a number", 8, "push \"abc\"; tonumber; trace", "NaN");

    // Version rules for undefined, case and booleans.
    addRow("undefined joins as empty text before SWF 7", 6, "push \"a\", undefined; add2; trace", "a");
    // The same program as the row before, one version later. Pairs of this kind pin the version at
    // which a rule changes, so keep both halves when editing either.
    addRow("undefined joins as its name from SWF 7", 7, "push \"a\", undefined; add2; trace", "aundefined");
    // The undefined operand becomes 0 and 0 + 1 prints 1; from SWF 7 it becomes NaN, which the
    // next row shows swallowing the 1.
    addRow("undefined counts as 0 before SWF 7", 6, "push undefined, 1; add2; trace", "1");
    addRow("undefined counts as NaN from SWF 7", 7, "push undefined, 1; add2; trace", "NaN");
    // Trace prints the name even in SWF 6, where joining the same value to text gives nothing.
    addRow("trace of undefined always names it", 6, "push undefined; trace", "undefined");
    // Stored as Foo and found as foo; the row for SWF 7 further down runs the same program and
    // finds nothing.
    addRow("names ignore case before SWF 7", 6, "push \"Foo\", 1; setvariable; push \"foo\"; getvariable; trace", "1");
    // Stores under ä and reads under Ä, so folding has to reach beyond ASCII.
    addRow("names fold letters Flash's case tables paired", 6,
           "push \"\u00e4\", 1; setvariable; push \"\u00c4\"; getvariable; trace", "1");
    // U+2C65 and U+023A are a lower and upper case pair in current Unicode. Folding names with a
    // present-day case table would find the variable and print 1, so the machine must keep to the
    // older pairs.
    addRow("names keep apart letters paired after Unicode 3.2", 6,
           "push \"\u2c65\", 1; setvariable; push \"\u023a\"; getvariable; trace", "undefined");
    // Both comparisons are actions newer than SWF 4, yet at that version their results are still
    // the numbers 1 and 0 and not booleans.
    addRow("SWF 4 equality gives a number", 4, "push 1, 1; equals2; trace; push 1, 2; strictequals; trace", "1\n0");
    // The part before the colon names the root and the part after it the variable, so "/:abc" is
    // the root's abc. The second ABC shows that definelocal2, which carries no value, leaves an
    // existing variable as it was.
    addRow("var of a path outside a function sets the variable it names", 6,
           R"(push "/:abc", "ABC"; definelocal; push "abc"; getvariable; trace
        push "/:abc"; definelocal2; push "abc"; getvariable; trace)",
           "ABC\nABC");
    // Inside a call the whole text "/:abc" becomes the name of a local, so nothing reaches the
    // root and abc is still undefined after the call.
    addRow("var of a path in a function is a local of that name", 6,
           R"(function f() { push "/:abc", "ABC"; definelocal }; push 0, "f"; callfunction; pop
        push "abc"; getvariable; trace)",
           "undefined");
    addRow("names keep case from SWF 7", 7, "push \"Foo\", 1; setvariable; push \"foo\"; getvariable; trace",
           "undefined");
    // The text is given as raw bytes so that the assembler's own encoding plays no part. Each of
    // the three bytes is one character, and escape gives them back one by one as %80%93%F1,
    // showing that the machine also encodes text by the version when it leaves.
    addRow("text before SWF 6 is Windows-1252", 5, R"(bytes 96 05 00 00 80 93 f1 00; trace
        bytes 96 05 00 00 80 93 f1 00; push 1, "escape"; callfunction; trace)",
           "€“ñ\n%80%93%F1");
    // Three bytes make one character here. Read by the SWF 5 rule above they would have printed as
    // three.
    addRow("text from SWF 6 is UTF-8", 6, R"(bytes 96 05 00 00 e2 82 ac 00; trace)", "€");
    addRow("SWF 4 comparisons give 1 and 0", 4, "push 1, 2; less; trace; push 1, 2; equals; trace", "1\n0");
    addRow("SWF 5 comparisons give booleans", 5, "push 1, 2; less2; trace", "true");
    addRow("hex text is a number from SWF 6", 6, "push \"0x1A\"; tonumber; trace", "26");
    addRow("hex text is not a number in SWF 5", 5, "push \"0x1A\"; tonumber; trace", "NaN");
    // Not turns the truth round, so false means the text counted as true.
    addRow("non-empty text is true in SWF 7", 7, "push \"abc\"; not; trace", "false");
    // In SWF 6 the text is read as a number first: "abc" is NaN, NaN is false, and not makes it
    // true. The row before shows SWF 7 judging the text by its length.
    addRow("text is read as a number for truth in SWF 6", 6, "push \"abc\"; not; trace", "true");

    // Operators.
    addRow("loose and strict equality", 8,
           "push \"5\", 5; equals2; trace; push \"5\", 5; strictequals; trace; push null, undefined; equals2; trace",
           "true\nfalse\ntrue");
    // Each valueOf traces its own name, which makes the order of conversion visible: v2 belongs to
    // the right operand on top of the stack. The results 1 and "xyz" are then joined because one
    // of them is text. Store copies the top of the stack without taking it, which is why a pop
    // follows when only the register is wanted.
    addRow("sums ask valueOf, right operand first", 8, R"(function () { push "v1"; trace; push 1; return }; store 1; pop
        function () { push "v2"; trace; push "xyz"; return }; store 2; pop
        push "valueOf"; push r:1; push 1; initobject; push "valueOf"; push r:2; push 1; initobject; add2; trace)",
           "v2\nv1\n1xyz");
    // The same two objects go through the older add, which converts the left operand first and
    // adds numbers: 1 + 2 is 3. The two actions cannot share one conversion helper that fixes the
    // order.
    addRow("the number addition asks valueOf, left operand first", 5,
           R"(function () { push "v1"; trace; push 1; return }
        store 1; pop; function () { push "v2"; trace; push 2; return }; store 2; pop
        push "valueOf"; push r:1; push 1; initobject; push "valueOf"; push r:2; push 1; initobject; add; trace)",
           "v1\nv2\n3");
    // One empty object gives two answers. With a number the sum is numeric and NaN; with text the
    // object's own text is joined.
    addRow("plain objects add as NaN and join as text", 8, R"(push 0; initobject; store 1; push 1; add2; trace
        push r:1; push "abc"; add2; trace)",
           "NaN\n[object Object]abc");
    addRow("a clip adds as NaN and joins as its path", 8, R"(push "_root"; getvariable; push 1; add2; trace
        push "_root"; getvariable; push "abc"; add2; trace)",
           "NaN\n_level0abc");
    // The function returns nothing, so toString gives no text and the type stands in for it.
    // Stackswap puts the object on top, making it the right operand.
    addRow("a toString without a result prints the type", 8, R"(push "toString"; function () { }; push 1; initobject
        push "xyz"; stackswap; add2; trace)",
           "xyz[type Object]");
    // Older add reads text as numbers, including hexadecimal and octal forms: 300 + 0x96 is 450,
    // and 010 counts as 8, giving 458. Words are NaN, and so is null at version 7.
    addRow("SWF 4 add reads text as numbers", 7, R"(push "300", "0x96"; add; push "010"; add; trace
        push "ab", "cd"; add; trace; push "300", null; add; trace)",
           "458\nNaN\nNaN");
    addRow("string comparison", 8, "push \"a\", \"b\"; less2; trace; push \"b\", \"a\"; greater; trace", "true\ntrue");
    // "x" is NaN as a number, so there is no order to report and the result is undefined, not
    // false.
    addRow("NaN compares as undefined", 8, "push \"x\", 1; less2; trace", "undefined");
    // The sign follows the dividend: -7 modulo 3 is -1, not 2.
    addRow("modulo keeps the sign", 8, "push 7, 3; modulo; trace; push -7, 3; modulo; trace", "1\n-1");
    // Biturshift reads its operand as unsigned, so -1 moved right by 28 leaves the top four bits,
    // 15. Bitlshift wraps into the sign: 1 moved by 31 is -2147483648. Bitrshift keeps the sign,
    // turning -16 into -4.
    addRow("bit operations wrap to 32 bits", 8,
           "push 5, 3; bitand; trace; push -1, 28; biturshift; trace; push 1, 31; bitlshift; trace; "
           "push -16, 2; bitrshift; trace",
           "1\n15\n-2147483648\n-4");
    // Tointeger drops the fraction towards zero, so -3.7 becomes -3 and not -4.
    addRow("increment, decrement, integer", 8,
           "push 1; increment; trace; push 1; decrement; trace; push -3.7; tointeger; trace", "2\n0\n-3");
    // Stringextract counts characters from 1: three from position 2 of Hello are "ell". The final
    // 0 is the SWF 4 form of false.
    addRow("SWF 4 string actions", 4,
           "push \"a\", \"b\"; stringadd; trace; push \"Hello\", 2, 3; stringextract; trace; "
           "push \"Hello\"; stringlength; trace; push \"a\", \"b\"; stringequals; trace",
           "ab\nell\n5\n0");
    addRow("character codes", 8,
           "push \"A\"; chartoascii; trace; push 97; asciitochar; trace; push 8364; mbasciitochar; trace", "65\na\n€");
    addRow("typeof", 8,
           "push 1; typeof; trace; push \"s\"; typeof; trace; push null; typeof; trace; "
           "push \"child\"; getvariable; typeof; trace; function () { }; typeof; trace",
           "number\nstring\nnull\nmovieclip\nfunction");
    // After the swap 1 is on top and prints first; the 2 left below is duplicated and prints
    // twice.
    addRow("stack swap and duplicate", 8, "push 1, 2; stackswap; trace; pushduplicate; trace; trace", "1\n2\n2");

    // Covers actions other rows do not reach. Property 13 is the name, which proves the target
    // changed to child before it is reset. The enumerate loop consumes one name per round and ends
    // at the undefined that closes the list, as undefined equals null loosely. Randomnumber is
    // given 1 because 0 is then its only possible result, which keeps the row repeatable.
    addRow("less common actions", 8, R"(push "child"; settarget2; push "", 13; getproperty; trace; push ""; settarget2
        push "o", "k", 1, 1; initobject; setvariable; push "o"; enumerate
        next: store 0; push null; equals2; if done; push r:0; trace; jump next
        done: push 5, 1; push "_global"; getvariable; push "Array"; newmethod; push "length"; getmember; trace
        push 1; randomnumber; trace
        push "héllo", 2, 3; mbstringextract; trace
        push "b", "a"; stringgreater; trace)",
           "child\nk\n5\n0\néll\ntrue");
    // Flag 0x8 keeps the arguments object from being made, so the name is undefined in f; g has no
    // flags and finds an object.
    addRow("function2 suppresses arguments", 8,
           R"(function2 f() regs=1 flags=0x8 { push "arguments"; getvariable; typeof; trace }
        function2 g() regs=1 { push "arguments"; getvariable; typeof; trace }
        push 0, "f"; callfunction; pop; push 0, "g"; callfunction; pop)",
           "undefined\nobject");
    // Preloaded values fill registers from 1 upwards in a fixed order. Flags 0x184 are 0x4, 0x80
    // and 0x100, so r:1 holds arguments, r:2 the parent and r:3 _global. Defining f while child is
    // the target makes it a member of child and gives it the root as parent.
    addRow("function2 preloads arguments, _parent and _global", 8, R"(settarget "child"
        function2 f() regs=4 flags=0x184 { push r:1; push "length"; getmember; trace
            push r:2; targetpath; trace; push r:3; push "Math"; getmember; typeof; trace }
        settarget ""; push "a", "b", 2; push "child"; getvariable; push "f"; callmethod; pop)",
           "2\n_level0\nobject");
    // With 0x1 the register holds the object o, while the name this still finds the caller's, the
    // root. With 0x3 the register is claimed but left undefined. Only h, without flags, has o
    // under the name this. Code that binds the name whenever the register is filled would break
    // the first line.
    addRow("function2 preloading or suppressing this leaves the name to the caller's", 8,
           R"(function2 f() regs=2 flags=0x1 { push "this"; getvariable; targetpath; trace; push r:1; typeof; trace }
        function2 g() regs=2 flags=0x3 { push "this"; getvariable; targetpath; trace; push r:1; typeof; trace }
        function2 h() regs=2 { push "this"; getvariable; typeof; trace }
        push "o", "f", "f"; getvariable; push "g", "g"; getvariable; push "h", "h"; getvariable; push 3; initobject
        setvariable; push 0, "o"; getvariable; push "f"; callmethod; pop; push 0, "o"; getvariable; push "g"
        callmethod; pop; push 0, "o"; getvariable; push "h"; callmethod; pop)",
           "_level0\nobject\n_level0\nundefined\nobject");
    // After a target that does not exist, plain names are looked up on the root: the answer is
    // "root", neither child's value nor undefined.
    addRow("a target that names nothing leaves the variables to the root's", 6, R"(push "n", "root"; setvariable
        settarget "child"; push "n", "child"; setvariable; settarget "nothing"; push "n"; getvariable; trace)",
           "root");
    // Until SWF 6 an undefined target still leaves a clip whose name is text, so the type is
    // string. The next row runs the same program at SWF 7, where the property of no target is
    // undefined.
    addRow("tellTarget(undefined) is no target before SWF 7", 6,
           R"(push "child"; settarget2; push undefined; settarget2; push "", 13; getproperty; typeof; trace)",
           "string");
    addRow("tellTarget(undefined) names nothing from SWF 7", 7,
           R"(push "child"; settarget2; push undefined; settarget2; push "", 13; getproperty; typeof; trace)",
           "undefined");
    addRow("every object owns its link to its prototype", 8,
           R"(push "__proto__", 1, 0; initobject; push "hasOwnProperty"; callmethod; trace)", "true");
    // One argument only, the symbol's name: the answer is false. The row that passes a class too
    // is further down and expects the host to hear of it.
    addRow("registerClass without a class answers false", 8,
           R"(push "symbol", 1; push "Object"; getvariable; push "registerClass"; callmethod; trace)", "false");
    // Flags 0x30 ask to preload super and to suppress it. Suppression wins and r:1 is undefined;
    // 0x10 alone puts an object there.
    addRow("function2 suppressing super leaves a preloaded register undefined", 8,
           R"(function2 f() regs=2 flags=0x30 { push r:1; trace }
        function2 g() regs=2 flags=0x10 { push r:1; typeof; trace }
        push "o", "f", "f"; getvariable; push "g", "g"; getvariable; push 2; initobject; setvariable
        push 0; push "o"; getvariable; push "f"; callmethod; pop; push 0; push "o"; getvariable; push "g"; callmethod; pop)",
           "undefined\nobject");
    // The object is converted to text through its own toString, which the traced line proves, and
    // the text "child" is then resolved like a path.
    addRow("tellTarget of an object goes by its text", 8,
           R"(function () { push "toString"; trace; push "child"; return }; store 1; pop
        push "o", "toString", r:1, 1; initobject; setvariable
        push "o"; getvariable; settarget2; push "", 13; getproperty; trace; push ""; settarget2)",
           "toString\nchild");
    // Control flow, registers and the constant pool.
    addRow("a loop sums 1 to 10", 8, R"(push "i", 0; setvariable; push "s", 0; setvariable
        loop: push "i"; getvariable; push 10; less2; not; if done
        push "i", "i"; getvariable; increment; setvariable
        push "s", "s"; getvariable; push "i"; getvariable; add2; setvariable
        jump loop
        done: push "s"; getvariable; trace)",
           "55");
    // The pop after store empties the stack, so the 5 traced can have come from the register
    // alone.
    addRow("registers", 8, "push 5; store 0; pop; push r:0; trace", "5");
    // The entries count from 0. C:0 is pushed last and so printed first.
    addRow("constant pool", 8, "pool \"hi\", \"there\"; push c:1, c:0; trace; trace", "hi\nthere");

    // Functions.
    addRow("function with parameters", 8,
           R"(function add(a, b) { push "a"; getvariable; push "b"; getvariable; add2; return }
        push 3, 2, 2, "add"; callfunction; trace)",
           "5");
    // The parameter arrives in register 1 and is never looked up by name. Regs=2 counts register 0
    // as well.
    addRow("function2 keeps parameters in registers", 8,
           R"(function2 square(r1:x) regs=2 { push r:1, r:1; multiply; return }
        push 7, 1, "square"; callfunction; trace)",
           "49");
    // Flags 0x41 are this and _root, in r:1 and r:2. Called as a plain function on the root
    // timeline, f has the root as its this too.
    addRow("function2 preloads this and _root", 8,
           R"(function2 f() regs=3 flags=0x41 { push r:1; targetpath; trace; push r:2; targetpath; trace }
        push 0, "f"; callfunction; pop)",
           "_level0\n_level0");
    // Every level needs its own n: the recursion multiplies the value read before the inner call
    // by its result, down to n below 2. Ten levels give 10! = 3628800.
    addRow("recursion", 8, R"(function fact(n) { push "n"; getvariable; push 2; less2; if base
            push "n"; getvariable; push "n"; getvariable; decrement; push 1, "fact"; callfunction; multiply; return
            base: push 1; return }
        push 10, 1, "fact"; callfunction; trace)",
           "3628800");
    // The inner function is called after counter has returned, and n is still there: the first
    // call makes it 1 and its result is dropped, the second prints 2. The scope has to live as
    // long as the function that refers to it.
    addRow("closures keep their scope", 8, R"(function counter() { push "n", 0; definelocal
            function () { push "n", "n"; getvariable; increment; setvariable; push "n"; getvariable; return }; return }
        push "c", 0, "counter"; callfunction; setvariable
        push 0, "c"; callfunction; pop; push 0, "c"; callfunction; trace)",
           "2");
    // F declares no parameters, yet all three values passed are counted.
    addRow("arguments", 8, R"(function f() { push "arguments"; getvariable; push "length"; getmember; trace }
        push 1, 2, 3, 3, "f"; callfunction; pop)",
           "3");
    // The assignment replaces the local and nothing outside: after the call the same name is
    // undefined on the timeline.
    addRow("arguments is a local the body can replace", 8,
           R"(function f() { push "arguments", 5; setvariable; push "arguments"; getvariable; trace }
        push 1, 1, "f"; callfunction; pop; push "arguments"; getvariable; trace)",
           "5\nundefined");
    // Setvariable on a name no scope holds creates it on the clip, so g outlives the call;
    // definelocal keeps l inside it.
    addRow("undeclared variables land on the timeline", 8,
           R"(function f() { push "g", 5; setvariable; push "l", 1; definelocal }
        push 0, "f"; callfunction; pop; push "g"; getvariable; trace; push "l"; getvariable; trace)",
           "5\nundefined");

    // Objects, prototypes and classes.
    addRow("object literal", 8, "push \"a\", 1, \"b\", 2, 2; initobject; push \"b\"; getmember; trace", "2");
    // Elements come off the stack top first, so a list has to be pushed backwards to read 1,2,3.
    addRow("array literal", 8, "push 3, 2, 1, 3; initarray; trace", "1,2,3");
    addRow("methods on the prototype", 8, R"(function C() { }
        push "C"; getvariable; push "prototype"; getmember; push "greet"; function () { push "hello"; return }; setmember
        push 0; push 0, "C"; newobject; push "greet"; callmethod; trace)",
           "hello");
    addRow("constructors set this", 8,
           R"(function P(v) { push "this"; getvariable; push "v", "v"; getvariable; setmember }
        push "p", 4, 1, "P"; newobject; setvariable
        push "p"; getvariable; push "v"; getmember; trace
        push "p"; getvariable; push "P"; getvariable; instanceof; trace
        push "p"; getvariable; push "Array"; getvariable; instanceof; trace)",
           "4\ntrue\nfalse");
    // Before SWF 7 a new object gets its own constructor member; the next row shows it inherited
    // instead. Reading p.constructor gives S either way, so hasOwnProperty is what tells the two
    // apart.
    addRow("instances own their constructor before SWF 7", 6, R"(function S() { }
        push "p", 0, "S"; newobject; setvariable
        push "constructor", 1; push "p"; getvariable; push "hasOwnProperty"; callmethod; trace
        push "p"; getvariable; push "constructor"; getmember; push "S"; getvariable; strictequals; trace)",
           "true\ntrue");
    addRow("instances inherit their constructor from SWF 7", 7, R"(function S() { }
        push "p", 0, "S"; newobject; setvariable
        push "constructor", 1; push "p"; getvariable; push "hasOwnProperty"; callmethod; trace
        push "p"; getvariable; push "constructor"; getmember; push "S"; getvariable; strictequals; trace)",
           "false\ntrue");
    // Extends gives B a new prototype, so it has to run before who is put there, or the method
    // would be lost. In B's constructor, super called with an undefined method name runs A on the
    // same object, which is how b gets a = 1. B's who calls A's and adds its own text.
    addRow("extends and super", 8, R"(function A() { push "this"; getvariable; push "a", 1; setmember }
        push "A"; getvariable; push "prototype"; getmember; push "who"; function () { push "A.who"; return }; setmember
        function B() { push 0, "super"; getvariable; push undefined; callmethod; pop }
        push "B"; getvariable; push "A"; getvariable; extends
        push "B"; getvariable; push "prototype"; getmember; push "who"; function () { push 0, "super"; getvariable; push "who"; callmethod; push "+B"; add2; return }; setmember
        push "b", 0, "B"; newobject; setvariable
        push "b"; getvariable; push "a"; getmember; trace
        push 0; push "b"; getvariable; push "who"; callmethod; trace
        push "b"; getvariable; push "A"; getvariable; instanceof; trace)",
           "1\nA.who+B\ntrue");
    // The interface is pushed first, then the count and the class. K inherits nothing from I, yet
    // instanceof and castop accept k through implementsop. A cast that fails gives null and no
    // error.
    addRow("cast and implements", 8, R"(function I() { }
        function K() { }
        push "I"; getvariable; push 1, "K"; getvariable; implementsop
        push "k", 0, "K"; newobject; setvariable
        push "k"; getvariable; push "I"; getvariable; instanceof; trace
        push "I"; getvariable; push "k"; getvariable; castop; typeof; trace
        push "Array"; getvariable; push "k"; getvariable; castop; trace)",
           "true\nobject\nnull");
    // Delete takes an object and a member name, delete2 a variable's name. Both answer true here,
    // and the value read afterwards is undefined.
    addRow("delete", 8, R"(push "o", 0; initobject; setvariable
        push "o"; getvariable; push "x", 1; setmember
        push "o"; getvariable; push "x"; delete; trace
        push "o"; getvariable; push "x"; getmember; trace
        push "v", 1; setvariable; push "v"; delete2; trace; push "v"; getvariable; trace)",
           "true\nundefined\ntrue\nundefined");
    // The list lies on the stack with its end marker at the bottom. Store 0 keeps the name because
    // the comparison with null uses it up; the loop leaves by the marker, so the stack is balanced
    // at the end.
    addRow("for..in lists own and inherited names", 8, R"(push "o", "x", 1, 1; initobject; setvariable
        push "o"; getvariable; enumerate2
        next: store 0; push null; equals2; if done; push r:0; trace; jump next
        done:)",
           "x");
    // With no members to list, the end marker is all that is pushed. The loops in this table rely
    // on it to stop.
    addRow("for..in ends its names with undefined", 8, R"(push 0; initobject; enumerate2; typeof; trace)", "undefined");
    addRow("try, catch and finally", 8,
           R"(try { push "boom"; throw } catch(e) { push "e"; getvariable; trace } finally { push "fin"; trace })",
           "boom\nfin");
    // The try body ends with a jump over the seven bytes of the catch body, as compilers write it.
    addRow(
        "a try body that jumps to its finally runs it once", 8,
        R"(try { push "body"; trace; bytes 99 02 00 07 00 } catch(e) { push "c"; trace } finally { push "fin"; trace }
        push "after"; trace)",
        "body\nfin\nafter");
    // The thrown value goes straight into register 1 and no variable is made for it.
    addRow("catch into a register", 8, R"(try { push 7; throw } catch(r:1) { push r:1; trace })", "7");
    // The return is held back until the finally body has run: f prints before the caller traces
    // the returned 1.
    addRow("return inside try runs finally", 8, R"(function f() { try { push 1; return } finally { push "f"; trace } }
        push 0, "f"; callfunction; trace)",
           "f\n1");
    // The exception leaves f, which has no try of its own, and unwinds into the caller's catch;
    // "not here" is skipped with the rest of the try body.
    addRow("a throw from a called function is caught", 8, R"(function f() { push "deep"; throw }
        try { push 0, "f"; callfunction; pop; push "not here"; trace } catch(e) { push "e"; getvariable; trace })",
           "deep");
    // What was traced before the throw stays in the output, and the script reports
    // UncaughtException instead of Completed.
    addRow("an uncaught throw ends the script", 8, "push \"before\"; trace; push 1; throw; push \"after\"; trace",
           "before", Status::UncaughtException);
    // A name found through a with object is called as that object's method, so this is the object
    // and its tag can be read. Called as a plain function, f would look for tag on the clip.
    addRow("a function found in a with object is called on that object", 8,
           R"(push "tag", "w", 1; initobject; store 1; pop
        push r:1, "f"; function () { push "this"; getvariable; push "tag"; getmember; trace }; setmember
        push r:1; with { push 0, "f"; callfunction; pop })",
           "w");
    // The locals of a running call act as an object: g is found among them, so they become its
    // this, and this.secret reads outer's local.
    addRow("a function held in a local is called on the function's locals", 8,
           R"(function outer() {
            push "secret", "local"; definelocal
            push "g"; function () { push "this"; getvariable; push "secret"; getmember; trace }; definelocal
            push 0, "g"; callfunction; pop
        }
        push 0, "outer"; callfunction; pop)",
           "local");
    addRow("with puts an object in scope", 8, R"(push "x", 9, 1; initobject; with { push "x"; getvariable; trace })",
           "9");
    // The arguments are pushed backwards, so the call reads addProperty("x", getter, setter).
    // Reading prints "get" before the value, which shows that the getter ran, and the assignment
    // runs the setter with 5.
    addRow("addProperty getter and setter", 8, R"(push "o", 0; initobject; setvariable
        function () { push "get"; trace; push 42; return }; store 1; pop
        function (v) { push "set "; push "v"; getvariable; add2; trace }; store 2; pop
        push r:2, r:1, "x", 3; push "o"; getvariable; push "addProperty"; callmethod; pop
        push "o"; getvariable; push "x"; getmember; trace
        push "o"; getvariable; push "x", 5; setmember)",
           "get\n42\nset 5");
    // The callback gets the name, the old and the new value, and what it returns is stored: 2
    // times 10 leaves 20 in x.
    addRow("watch sees old and new values", 8, R"(push "o", "x", 1, 1; initobject; setvariable
        function w(p, o, n) { push "p"; getvariable; push ":"; add2; push "o"; getvariable; add2; push ">"; add2; push "n"; getvariable; add2; trace; push "n"; getvariable; push 10; multiply; return }
        push "w"; getvariable; push "x", 2; push "o"; getvariable; push "watch"; callmethod; pop
        push "o"; getvariable; push "x", 2; setmember
        push "o"; getvariable; push "x"; getmember; trace)",
           "x:1>2\n20");
    // "seen" is missing from the expected text: after unwatch the assignment stores 3 directly.
    addRow("unwatch stops the callback", 8, R"(push "o", 0; initobject; setvariable
        function w(p, o, n) { push "seen"; trace; push "n"; getvariable; return }
        push "w"; getvariable; push "x", 2; push "o"; getvariable; push "watch"; callmethod; pop
        push "x", 1; push "o"; getvariable; push "unwatch"; callmethod; trace
        push "o"; getvariable; push "x", 3; setmember; push "o"; getvariable; push "x"; getmember; trace)",
           "true\n3");
    // Getters, setters and watchers re-entering their own property nest 65 deep; past that the call is
    // skipped: an assignment stores its value, a read shows the value stored beside the getter.
    addRow("a setter assigning its own property runs 65 deep", 8, R"(push "n", 0; setvariable
        push "o", 0; initobject; setvariable
        function () { push "g"; return }; store 1; pop
        function (v) { push "n"; push "n"; getvariable; increment; setvariable; push "o"; getvariable; push "p", 1; setmember }; store 2; pop
        push r:2, r:1, "p", 3; push "o"; getvariable; push "addProperty"; callmethod; pop
        push "o"; getvariable; push "p", 0; setmember
        push "n"; getvariable; trace)",
           "65");
    // The setter ignores its argument, but the assignment still leaves "kept" beside the getter.
    // The getter then calls itself until the nesting limit, where the stored value comes back and
    // is returned through all the levels.
    addRow("a getter reading its own property ends on the stored value", 8, R"(push "o", 0; initobject; setvariable
        function () { push "o"; getvariable; push "p"; getmember; return }; store 1; pop
        function (v) { push "set"; pop }; store 2; pop
        push r:2, r:1, "p", 3; push "o"; getvariable; push "addProperty"; callmethod; pop
        push "o"; getvariable; push "p", "kept"; setmember
        push "o"; getvariable; push "p"; getmember; trace)",
           "kept");
    // The inner assignments finish first and the outermost last. It returns its own new value, so
    // x ends as "outer" although "inner" was stored many times on the way.
    addRow("a watcher assigning its own property runs 65 deep", 8, R"(push "c", 0; setvariable
        push "o", 0; initobject; setvariable
        function w(p, old, n) { push "c"; push "c"; getvariable; increment; setvariable; push "o"; getvariable; push "x", "inner"; setmember; push "n"; getvariable; return }
        push "w"; getvariable; push "x", 2; push "o"; getvariable; push "watch"; callmethod; pop
        push "o"; getvariable; push "x", "outer"; setmember
        push "c"; getvariable; trace; push "o"; getvariable; push "x"; getmember; trace)",
           "65\nouter");

    // Conversions of objects in comparisons and sums.
    addRow("NaN equals NaN in a loose comparison", 8, "push 0, 0; divide; push 0, 0; divide; equals2; trace", "true");
    // Loosely equal to undefined, and in SWF 6 undefined counts as 0 in a sum, so _global + 1 is
    // 1.
    addRow("_global converts to undefined", 6, R"(push "_global"; getvariable; push undefined; equals2; trace
        push "_global"; getvariable; push 1; add2; trace)",
           "true\n1");
    // Setting __proto__ to undefined cuts the object off from the valueOf it inherited, and it
    // then converts to undefined. The second object keeps its prototype and is not equal.
    addRow("an object without valueOf equals undefined", 8, R"(push 0; initobject; store 1; pop
        push r:1, "__proto__", undefined; setmember; push r:1, undefined; equals2; trace
        push 0; initobject; push undefined; equals2; trace)",
           "true\nfalse");
    // An object that gives no simple value compares as false on either side, while the clip taken
    // from this gives undefined.
    addRow("an object that stays an object is not less", 8, R"(push 0; initobject; push 0; less2; trace
        push 0; push 0; initobject; less2; trace; push "this"; getvariable; push 1; less2; trace)",
           "false\nfalse\nundefined");
    // A valueOf that returns an object is called a second time for the sum with 1, hence two v
    // lines before NaN. Joined to text, valueOf is asked once and then toString; as that gives an
    // object too, the type is printed.
    addRow("a valueOf giving an object is asked again", 8,
           R"(function () { push "v"; trace; push 0; initobject; return }; store 1; pop
        function () { push "t"; trace; push 0; initobject; return }; store 2; pop
        push "o", "valueOf", r:1, 1; initobject; setvariable
        push "o"; getvariable; push 1; add2; trace
        push "p", "valueOf", r:1, "toString", r:2, 2; initobject; setvariable
        push "x"; push "p"; getvariable; add2; trace)",
           "v\nv\nNaN\nv\nt\nx[type Object]");
    // Joining a new Date(0) to empty text gives "0", its time value, and not a written date.
    addRow("a date sums by valueOf in SWF 5", 5, R"(push ""; push 0, 1, "Date"; newobject; add2; trace)", "0");
    // Without an argument the result is undefined, and radix 0 gives NaN. A leading 0 means octal,
    // so 077 is 63, but with spaces in front it is decimal 77. The sign is taken after 0x and
    // refused before it. In radix 34 x is the digit 33: 33*39304 + 1*1156 + 2*34 + 3 = 1298259.
    addRow("parseInt reads as Flash did", 8, R"(push 0, "parseInt"; callfunction; trace
        push 0, "100", 2, "parseInt"; callfunction; trace
        push "077", 1, "parseInt"; callfunction; trace
        push "  077", 1, "parseInt"; callfunction; trace
        push "0x-100", 1, "parseInt"; callfunction; trace
        push "-0x100", 1, "parseInt"; callfunction; trace
        push 34, "+0x123", 2, "parseInt"; callfunction; trace)",
           "undefined\nNaN\n63\n77\n-256\nNaN\n1298259");
    // Enumerating something that is no object still pushes the end marker, so a loop over it stops
    // at once.
    addRow("for..in lists end with undefined", 8,
           R"(push undefined; enumerate2; trace; push "nothing"; enumerate; trace)", "undefined\nundefined");
    // The call reads ASSetPropFlags(o, "b", 1, 0). The flag 1 hides b from the loop and leaves a
    // listed.
    addRow("ASSetPropFlags hides from for..in", 8, R"(push "o", "a", 1, "b", 2, 2; initobject; setvariable
        push 0, 1, "b"; push "o"; getvariable; push 4, "ASSetPropFlags"; callfunction; pop
        push "o"; getvariable; enumerate2
        next: store 0; push null; equals2; if done; push r:0; trace; jump next
        done:)",
           "a");
    // Call takes the arguments one by one and apply as an array; in both the first argument
    // becomes this, whose k supplies the K.
    addRow("call and apply", 8,
           R"(function f(a) { push "this"; getvariable; push "k"; getmember; push "a"; getvariable; add2; return }
        push "o", "k", "K", 1; initobject; setvariable
        push "z"; push "o"; getvariable; push 2; push "f"; getvariable; push "call"; callmethod; trace
        push "y", 1; initarray; push "o"; getvariable; push 2; push "f"; getvariable; push "apply"; callmethod; trace)",
           "Kz\nKy");
    // The first line is the host's record of the request; the second is the answer the script
    // gets.
    addRow("registerClass goes to the host", 8,
           R"(function C() { }
        push "C"; getvariable; push "known", 2; push "Object"; getvariable; push "registerClass"; callmethod; trace)",
           "registerClass known function\ntrue");

    // The standard classes.
    addRow("string methods", 8, R"(push "s", "Hello World"; setvariable
        push 0; push "s"; getvariable; push "toUpperCase"; callmethod; trace
        push 5, 1, 2; push "s"; getvariable; push "substr"; callmethod; trace
        push "o", 1; push "s"; getvariable; push "lastIndexOf"; callmethod; trace
        push "-", 1; push " ", 1; push "s"; getvariable; push "split"; callmethod; push "join"; callmethod; trace
        push "s"; getvariable; push "length"; getmember; trace
        push 66, 65, 2; push "String"; getvariable; push "fromCharCode"; callmethod; trace
        push -3, 1; push "s"; getvariable; push "slice"; callmethod; trace)",
           "HELLO WORLD\nello \n7\nHello-World\n11\nAB\nrld");
    // Past the end charCodeAt gives NaN at this version. Concat receives 2 and then "!", and joins
    // the number as text.
    addRow("more string methods", 8, R"(push "s", "Hello"; setvariable
        push 1, 1; push "s"; getvariable; push "charAt"; callmethod; trace
        push 1, 1; push "s"; getvariable; push "charCodeAt"; callmethod; trace
        push 9, 1; push "s"; getvariable; push "charCodeAt"; callmethod; trace
        push "l", 1; push "s"; getvariable; push "indexOf"; callmethod; trace
        push 1, 4, 2; push "s"; getvariable; push "substring"; callmethod; trace
        push 0; push "s"; getvariable; push "toLowerCase"; callmethod; trace
        push "!", 2, 2; push "s"; getvariable; push "concat"; callmethod; trace)",
           "e\n101\nNaN\n2\nell\nhello\nHello2!");
    // The rows build on one array, so order matters. Splice takes two elements from index 1 and
    // leaves 1,4; unshift returns the new length, 3; reverse changes the array in place, and pop
    // takes the 9 it moved to the end. Concat and slice leave the array alone, as the last line
    // shows: 4,1 and three undefined elements from the larger length.
    addRow("array methods", 8, R"(push "a", 4, 3, 2, 1, 4; initarray; setvariable
        push 2, 1, 2; push "a"; getvariable; push "splice"; callmethod; trace
        push "a"; getvariable; trace
        push 9, 1; push "a"; getvariable; push "unshift"; callmethod; trace
        push 0; push "a"; getvariable; push "reverse"; callmethod; trace
        push 0; push "a"; getvariable; push "pop"; callmethod; trace
        push 6, 5, 2; push "a"; getvariable; push "concat"; callmethod; trace
        push -1, 1; push "a"; getvariable; push "slice"; callmethod; trace
        push "a"; getvariable; push "length", 5; setmember; push "a"; getvariable; trace)",
           "2,3\n1,4\n3\n4,1,9\n9\n4,1,5,6\n1\n4,1,undefined,undefined,undefined");
    // The array starts as 10,9,1. Plain sort compares text, so 10 comes before 9; 16 compares
    // numbers and 18 adds 2 for descending. With 8 the indices are returned and the array stays as
    // it was, 10,9,1, hence 2,0,1. With 4 equal elements make the sort give up and return 0.
    addRow("array sort orders and flags", 8, R"(push "a", 1, 9, 10, 3; initarray; setvariable
        push 0; push "a"; getvariable; push "sort"; callmethod; trace
        push 16, 1; push "a"; getvariable; push "sort"; callmethod; trace
        push 18, 1; push "a"; getvariable; push "sort"; callmethod; trace
        push 8, 1; push "a"; getvariable; push "sort"; callmethod; trace
        function byValue(x, y) { push "x"; getvariable; push "y"; getvariable; subtract; return }
        push "byValue"; getvariable; push 1; push "a"; getvariable; push "sort"; callmethod; trace
        push "b", 1, 1, 2; initarray; setvariable
        push 4, 1; push "b"; getvariable; push "sort"; callmethod; trace)",
           "1,10,9\n1,9,10\n10,9,1\n2,0,1\n1,9,10\n0");
    // With duplicates, 4 returns 0 and leaves the array unsorted, which the second line checks. An
    // explicit undefined as the comparator makes sort return undefined. With two arguments the
    // options come from the second: sort(2, 16) is numeric and ascending, so the 2 is not read as
    // descending.
    addRow("array sort options", 8, R"(push 3, 2, 22, 3, 1, 4, 6; initarray; store 1; pop
        push 4, 1; push r:1; push "sort"; callmethod; trace; push r:1; trace
        push undefined, 1; push r:1; push "sort"; callmethod; trace
        push 16, 2, 2; push r:1; push "sort"; callmethod; trace
        push 8, 1; push "b", "a", "c", "d", 4; initarray; push "sort"; callmethod; trace)",
           "0\n4,1,3,22,2,3\nundefined\n1,2,3,3,4,22\n2,3,1,0");
    // The call reads sortOn(["n", "b"], [8, 0]), with options given field by field, and the 8 on
    // the first makes it return indices. The array holds n/b as 2/3, 1/2, 2/2, 3/1: n = 1 is at
    // index 1, b orders the two with n = 2 as index 2 then 0, and n = 3 is at 3.
    addRow("sortOn with several fields", 8, R"(push "n", 3, "b", 1, 2; initobject; push "n", 2, "b", 2, 2; initobject
        push "n", 1, "b", 2, 2; initobject; push "n", 2, "b", 3, 2; initobject; push 4; initarray; store 1; pop
        push 0, 8, 2; initarray; push "b", "n", 2; initarray; push 2; push r:1; push "sortOn"; callmethod; trace
        push 16; push "n", 1; initarray; push 2; push r:1; push "sortOn"; callmethod; push 0; getmember; push "b"; getmember; trace)",
           "1,2,0,3\n2");
    addRow("new Array with a length", 8, R"(push 3, 1, "Array"; newobject; push "length"; getmember; trace)", "3");
    // Round takes a half upwards, so -2.5 becomes -2 and not -3. Pow receives 2 and 10 in that
    // order.
    addRow("Math", 8, R"(push 3, 5, 1, 3; push "Math"; getvariable; push "max"; callmethod; trace
        push -2.5, 1; push "Math"; getvariable; push "round"; callmethod; trace
        push 10, 2, 2; push "Math"; getvariable; push "pow"; callmethod; trace
        push "Math"; getvariable; push "PI"; getmember; trace)",
           "5\n-2\n1024\n3.14159265358979");
    // The radix applies to negative numbers with the sign kept in front: -5 in base 2 is -101.
    // Boolean called with no argument gives undefined, while with 0 it gives a real boolean.
    addRow("Number and Boolean", 8, R"(push 16, 1; push 255; push "Number"; getvariable; push "call"; callmethod; pop
        push 16, 1, 255, 1, "Number"; newobject; push "toString"; callmethod; trace
        push 2, 1, -5, 1, "Number"; newobject; push "toString"; callmethod; trace
        push 0, 1, "Boolean"; newobject; trace
        push "Number"; getvariable; push "MAX_VALUE"; getmember; trace
        push 0, "Boolean"; callfunction; typeof; trace; push 0, 1, "Boolean"; callfunction; typeof; trace)",
           "ff\n-101\nfalse\n1.79769313486231e+308\nundefined\nboolean");
    // An argument is kept as it was given: toString then returns the object itself and not its
    // text, so typeof says object. Passing undefined counts as giving no message, and "Error"
    // comes from the prototype.
    addRow("Error keeps the prototype's message unless given one", 6, R"(push 0, "Error"; newobject; store 1; pop
        push 0, r:1; push "toString"; callmethod; trace; push r:1; push "name"; getmember; trace
        push "o", 0; initobject; setvariable; push "o"; getvariable; push 1, "Error"; newobject; store 2; pop
        push 0, r:2; push "toString"; callmethod; typeof; trace
        push undefined, 1, "Error"; newobject; push "message"; getmember; trace)",
           "Error\nError\nobject\nError");
    // Parsing stops at the first character that does not fit: "12abc" is 12 and "3.5e2x" is 350.
    // Escape turns é into its two UTF-8 bytes, %C3%A9, where the SWF 5 row further up got one byte
    // per character.
    addRow("global functions", 8, R"(push "0x1F", 1, "parseInt"; callfunction; trace
        push "12abc", 1, "parseInt"; callfunction; trace
        push 2, "11", 2, "parseInt"; callfunction; trace
        push "3.5e2x", 1, "parseFloat"; callfunction; trace
        push "x", 1, "isNaN"; callfunction; trace
        push 1, 0; divide; push 1, "isFinite"; callfunction; trace
        push "a b&c/é", 1, "escape"; callfunction; trace
        push "%41%20b", 1, "unescape"; callfunction; trace)",
           "31\n12\n3\n350\ntrue\nfalse\na%20b%26c%2F%C3%A9\nA b");
    // Months count from 0, so UTC(2000, 0, 1) is the first of January. 951782400000 falls on 29
    // February 2000, a leap day and a Tuesday, day 2 counted from Sunday.
    addRow("Date in UTC", 8, R"(push 1, 0, 2000, 3; push "Date"; getvariable; push "UTC"; callmethod; trace
        push 0; push 0, 1, "Date"; newobject; push "getUTCFullYear"; callmethod; trace
        push 0; push 951782400000, 1, "Date"; newobject; push "getUTCDate"; callmethod; trace
        push 0; push 951782400000, 1, "Date"; newobject; push "getUTCDay"; callmethod; trace)",
           "946684800000\n1970\n29\n2");
    // All the steps act on one date. Hour 25 carries into the next day, the 4th. SetUTCMonth
    // without an argument sets month 0, and a year of 99 means 1999. An undefined seconds argument
    // counts as 0, and setTime drops the fraction of 2.5. SetDate without an argument makes the
    // date NaN, and setFullYear does not bring it back.
    addRow("Date setters", 8, R"(push 0, 1, "Date"; newobject; store 1; pop
        push 3, 1, 2001, 3, r:1, "setUTCFullYear"; callmethod; trace
        push 25, 1, r:1, "setUTCHours"; callmethod; pop; push 0, r:1, "getUTCDate"; callmethod; trace
        push 0, r:1, "setUTCMonth"; callmethod; pop; push 0, r:1, "getUTCMonth"; callmethod; trace
        push 5, 1, r:1, "setHours"; callmethod; pop; push 0, r:1, "getHours"; callmethod; trace
        push 99, 1, r:1, "setYear"; callmethod; pop; push 0, r:1, "getFullYear"; callmethod; trace
        push 7, undefined, 1, 3, r:1, "setUTCMinutes"; callmethod; pop
        push 0, r:1, "getUTCMinutes"; callmethod; trace; push 0, r:1, "getUTCSeconds"; callmethod; trace
        push 2.5, 1, r:1, "setTime"; callmethod; trace
        push 0, r:1, "setDate"; callmethod; trace
        push 2000, 1, r:1, "setFullYear"; callmethod; trace)",
           "981158400000\n4\n0\n5\n1999\n1\n0\n2\nNaN\nNaN");

    // The timeline through the host.
    addRow("goto and the current frame", 8, R"(gotoframe 4; push "", 4; getproperty; trace
        nextframe; push "_currentframe"; getvariable; trace
        gotolabel "intro"; push "_currentframe"; getvariable; trace
        push "intro"; gotoframe2 1; push "_currentframe"; getvariable; trace
        push 3; gotoframe2 0; push "_currentframe"; getvariable; trace)",
           "5\n6\n7\n7\n3");
    // Frames are given from 0 and read from 1, so gotoframe 2 shows as 3 on child, while the root,
    // read after the target is reset, is still at 1.
    addRow("tellTarget addresses the child", 8, R"(settarget "child"; push "", 13; getproperty; trace; gotoframe 2
        settarget ""; push "", 4; getproperty; trace; push "child", 4; getproperty; trace)",
           "child\n1\n3");
    // Slash and dot forms reach the same variable, so a value set by one is read by the other.
    // Targetpath answers in dots and _target in slashes. The last lines go up from inner to child
    // and from the root to itself.
    addRow("slash and dot paths", 8, R"(push "/child:v", 3; setvariable
        push "child.v"; getvariable; trace
        push "_root.child.v"; getvariable; trace
        push "/child/inner"; getvariable; targetpath; trace
        push "child"; getvariable; push "_target"; getmember; trace
        push "child"; getvariable; push "inner"; getmember; push "_parent"; getmember; push "v"; getmember; trace
        push "_root"; getvariable; push "_root"; getmember; targetpath; trace)",
           "3\n3\n_level0.child.inner\n/child\n3\n_level0");
    // A path that starts with a slash goes from the root, one without it from the current clip.
    // Both name the same variable here because the program runs on the root.
    addRow("slash paths in SWF 4", 4, R"(push "/child/inner:w", 4; setvariable; push "child/inner:w"; getvariable; trace
        push "/:top", "t"; setvariable; push "top"; getvariable; trace)",
           "4\nt");
    // The runner recognises this program by its opening text and runs it on child, so the path's
    // "../" leads to the root. Reworded to begin differently, it would start on the root itself.
    addRow("relative paths from a child", 8, R"(push "../:w", 8; setvariable; push "_root.w"; getvariable; trace)",
           "8");
    // Index 0 is _x, so names and numbers reach one property. Assigning "abc" changes nothing: it
    // is no number, and 50 is still there afterwards.
    addRow("display properties by name and index", 8, R"(push "child", 0, 50; setproperty
        push "child", 0; getproperty; trace
        push "child"; getvariable; push "_y", 7; setmember
        push "child"; getvariable; push "_y"; getmember; trace
        push "child"; getvariable; push "_x", "abc"; setmember
        push "child", 0; getproperty; trace
        push "child"; getvariable; push "_name"; getmember; trace)",
           "50\n7\n50\nchild");
    // Three assignments in a row, undefined, null and 1 divided by 0, all leave the 50 in place.
    addRow("a display property keeps its value against undefined, null and the infinities", 6,
           R"(push "child", 0, 50; setproperty; push "child", 0, undefined; setproperty
        push "child", 0, null; setproperty; push "child", 0, 1, 0; divide; setproperty
        push "child", 0; getproperty; trace)",
           "50");
    // The fraction is cut towards zero, so -0.8 and 0.9 both mean property 0. Rounding down would
    // turn -0.8 into -1, which names nothing, as the last line shows.
    addRow("a property number loses its fraction", 8, R"(push "child", -0.8, 30; setproperty
        push "child", 0.9; getproperty; trace; push "child", -1; getproperty; typeof; trace)",
           "30\nundefined");
    // The number after the target is the way variables are sent. Flag 0x40 marks the target as a
    // clip, so the host receives its full path, _level0.child, and not the text from the script.
    addRow(
        "getURL and loadMovie", 8,
        R"(geturl "http://a.example/", "_blank"; push "page.html", "_self"; geturl2 1; push "m.swf", "child"; geturl2 0x40)",
        "getURL http://a.example/ _blank 0\ngetURL page.html _self 1\ngetURL m.swf _level0.child 0 target");
    // The second operand is how many actions to skip, here the push and the trace. The fake host
    // has frame 5 loaded but not 20 or 30, so one message of three appears. Waitforframe2 takes
    // the frame from the stack.
    addRow("waitForFrame skips while the frame is not loaded", 8, R"(waitforframe 20, 2; push "skipped"; trace
        waitforframe 5, 2; push "loaded"; trace
        push 30; waitforframe2 2; push "skipped too"; trace)",
           "loaded");
    // The two drags differ by their flags: the first locks the centre and has no bounds, so fewer
    // values are pushed; the second does the reverse and adds the four bounds. Call splits its
    // text at the colon into a clip and a label.
    addRow("sprite, drag and call actions reach the host", 8, R"(push "child", "copy", 16385; clonesprite
        push "child"; removesprite
        push 0, 1, "child"; startdrag
        push 1, 2, 3, 4, 1, 0, "child"; startdrag; enddrag
        push "child:intro"; call)",
           "clone child copy 16385\nremove child\ndrag child locked\ndrag child 1,2,3,4\nstopDrag\n"
           "callFrame child intro");

    // Built-ins' argument rules by version.
    addRow("string indices wrap at 32 bits", 8, R"(push 4294967297, 1, "foo", "charAt"; callmethod; trace)", "o");
    // The call reads fromCharCode(80, 0, 82). The text ends at the 0, so R is missing.
    addRow("a character code of 0 ends the text", 8,
           R"(push 82, 0, 80, 3, "String"; getvariable; push "fromCharCode"; callmethod; trace)", "P");
    // The same call gives 0 in SWF 5 and NaN from SWF 6; the next row holds the other half.
    addRow("a code past the end is 0 in SWF 5", 5, R"(push 9, 1, "foo", "charCodeAt"; callmethod; trace)", "0");
    addRow("a code past the end is NaN from SWF 6", 6, R"(push 9, 1, "foo", "charCodeAt"; callmethod; trace)", "NaN");
    addRow("substr without arguments is undefined", 8, R"(push 0, "foo", "substr"; callmethod; trace)", "undefined");
    // Splitting at commas gives two elements here; the next row, at SWF 6, gets the whole text as
    // one.
    addRow("split without a separator splits at commas in SWF 5", 5,
           R"(push 0, "a,b", "split"; callmethod; push "length"; getmember; trace)", "2");
    addRow("split without a separator keeps the text whole from SWF 6", 6,
           R"(push 0, "a,b", "split"; callmethod; push "length"; getmember; trace)", "1");
    addRow("isNaN and isFinite of nothing", 6,
           R"(push 0, "isNaN"; callfunction; trace; push 0, "isFinite"; callfunction; trace)", "true\nfalse");
    // The call reads min(3, 2, 1), and the 1 is not looked at, so the answer is 2.
    addRow("Math reads only its first two arguments", 8,
           R"(push 1, 2, 3, 3, "Math"; getvariable; push "min"; callmethod; trace)", "2");
    // The missing second argument counts as NaN at this version, and with it the result.
    addRow("Math wants both arguments up to SWF 6", 6,
           R"(push 5, 1, "Math"; getvariable; push "max"; callmethod; trace)", "NaN");
    // The first call takes two arguments and gives the function at table 200, number 0. The -5 and
    // the count 1 still lie below it for the second call; an undefined method name there means
    // calling the value itself.
    addRow("ASnative reaches Math by number", 8,
           R"(push -5, 1, 0, 200, 2, "ASnative"; callfunction; push undefined; callmethod; trace)", "5");
    // A number that table 200 does not have still gives something callable, whose result is NaN.
    addRow("an unknown Math number gives NaN", 8,
           R"(push 1, 50, 200, 2, "ASnative"; callfunction; push undefined; callmethod; trace)", "NaN");
    // The function fetched by number is stored as member f and called as o.f("x"), so it must take
    // its object from this as a method does; it answers that o has x.
    addRow("ASnative reaches Object by number", 8,
           R"(push "o", 0, "Object"; newobject; setvariable
        push "o"; getvariable; push "x", 1; setmember
        push "o"; getvariable; push "f", 5, 101, 2, "ASnative"; callfunction; setmember
        push "x", 1, "o"; getvariable; push "f"; callmethod; trace)",
           "true");
    // A table the machine does not have is passed on to the host, which records the table and the
    // number; the script gets undefined.
    addRow("a native table the machine lacks hands over", 8, R"(push 0, 2, 2, "ASnative"; callfunction; trace)",
           "unsupported ASnative(2, 0)\nundefined");
    // A Date method the machine lacked would give the movie undefined in silence.
    QStringList dateProgram;
    // Grows in step with dateProgram, one "function" per method, so a missing method shows as
    // "undefined" at its own line in the comparison.
    QStringList dateTypes;
    for (const char *method : {"getDate",
                               "getDay",
                               "getFullYear",
                               "getHours",
                               "getMilliseconds",
                               "getMinutes",
                               "getMonth",
                               "getSeconds",
                               "getTime",
                               "getTimezoneOffset",
                               "getUTCDate",
                               "getUTCDay",
                               "getUTCFullYear",
                               "getUTCHours",
                               "getUTCMilliseconds",
                               "getUTCMinutes",
                               "getUTCMonth",
                               "getUTCSeconds",
                               "getUTCYear",
                               "getYear",
                               "setDate",
                               "setFullYear",
                               "setHours",
                               "setMilliseconds",
                               "setMinutes",
                               "setMonth",
                               "setSeconds",
                               "setTime",
                               "setUTCDate",
                               "setUTCFullYear",
                               "setUTCHours",
                               "setUTCMilliseconds",
                               "setUTCMinutes",
                               "setUTCMonth",
                               "setUTCSeconds",
                               "setYear",
                               "toString",
                               "valueOf"}) {
        // Makes a fresh date per method and traces the type of the member without calling it, so
        // the row checks presence and not behaviour.
        dateProgram
            << QStringLiteral(R"(push 0, 1, "Date"; newobject; push "%1"; getmember; typeof; trace)").arg(method);
        dateTypes << QStringLiteral("function");
    }
    // Added without addRow, which takes plain character pointers; the columns still go in the same
    // order.
    QTest::newRow("every Date method Flash 8 had")
        << 8 << dateProgram.join(u'\n') << dateTypes.join(u'\n') << Status::Completed;
    // For a member that is not there the answer is false, not undefined.
    addRow("isPropertyEnumerable is Object's name for it", 6, R"(push "o", 0, "Object"; newobject; setvariable
        push "o"; getvariable; push "a", 1; setmember
        push "a", 1, "o"; getvariable; push "isPropertyEnumerable"; callmethod; trace
        push "b", 1, "o"; getvariable; push "isPropertyEnumerable"; callmethod; trace)",
           "true\nfalse");
    // Stores the function as member y of the date and calls it there, then checks its effect
    // through getFullYear.
    addRow("ASnative reaches Date's setters by number", 8, R"(push 0, 1, "Date"; newobject; store 1; pop
        push r:1, "y", 9, 103, 2, "ASnative"; callfunction; setmember
        push 1971, 1, r:1, "y"; callmethod; pop; push 0, r:1, "getFullYear"; callmethod; trace)",
           "1971");
    addRow("ASnative reaches Date by number", 8, R"(push 1234, 1, "Date"; newobject; store 1; pop
        push r:1, "t", 16, 103, 2, "ASnative"; callfunction; setmember
        push 0, r:1, "t"; callmethod; trace)",
           "1234");
    // The names in the list take numbers one after another from the last argument, 1, so b is
    // number 2. Called with 4 and 1 it gives 4, the larger; number 1 would have given the smaller.
    addRow("ASSetNative names Math's functions", 6,
           R"(push "o", 0, "Object"; newobject; setvariable
        push 1, "a,b", 200, "o"; getvariable; push 4, "ASSetNative"; callfunction; pop
        push 1, 4, 2, "o"; getvariable; push "b"; callmethod; trace)",
           "4");
    // Reading r calls the function behind it with no argument, and an absolute value of nothing is
    // NaN.
    addRow("ASSetNativeAccessor makes getters of them", 6,
           R"(push "o", 0, "Object"; newobject; setvariable
        push 0, "r", 200, "o"; getvariable; push 4, "ASSetNativeAccessor"; callfunction; pop
        push "o"; getvariable; push "r"; getmember; trace)",
           "NaN");
    // Two separate Number objects holding 1 are equal in SWF 5 because their values are compared.
    // Plain objects give no simple value and stay different. The next row shows identity deciding
    // from SWF 6.
    addRow("SWF 5 compares two objects by valueOf", 5, R"(push 1, 1, "Number"; newobject; push 1, 1, "Number"; newobject
        equals2; trace; push 0, "Object"; newobject; push 0, "Object"; newobject; equals2; trace)",
           "true\nfalse");
    addRow("two boxed numbers are two objects from SWF 6", 6,
           R"(push 1, 1, "Number"; newobject; push 1, 1, "Number"; newobject; equals2; trace)", "false");
    // Length starts as the text's length but is a plain member afterwards: it takes the text
    // "hmm", and delete does not remove it.
    addRow("a String object's length is its own, writable, not deletable", 8,
           R"(push "abc", 1, "String"; newobject; store 1; pop
        push "length", 1, r:1, "hasOwnProperty"; callmethod; trace
        push r:1, "length", "hmm"; setmember; push r:1, "length"; delete; pop; push r:1, "length"; getmember; trace)",
           "true\nhmm");
    addRow("undefined joins as its name from SWF 7", 7, R"(push undefined, 1, 2; initarray; trace)", "1,undefined");
    addRow("undefined joins as nothing before SWF 7", 6, R"(push undefined, 1, 2; initarray; trace)", "1,");
    // 4294967297 is 2^32 + 1 and wraps to 1. Writing element 2147483647 makes the length 2^31,
    // which reads as -2147483648 in a signed 32-bit integer; one element further gives
    // -2147483647.
    addRow("an array's length wraps at 32 bits", 8, R"(push 0; initarray; store 1; pop
        push r:1, "length", 4294967297; setmember; push r:1, "length"; getmember; trace
        push r:1, 2147483647, "x"; setmember; push r:1, "length"; getmember; trace
        push r:1, "2147483648", "y"; setmember; push r:1, "length"; getmember; trace)",
           "1\n-2147483648\n-2147483647");
    // Growing the length again does not bring 2 and 3 back, so the shorter length must have
    // removed them and not just hidden them.
    addRow("a shorter length deletes the elements past it", 8, R"(push 3, 2, 1, 3; initarray; store 1; pop
        push r:1, "length", 1; setmember; push r:1, "length", 3; setmember; push r:1; trace)",
           "1,undefined,undefined");
    // Element 0 is found through __proto__, but the object is no array itself, and join called on
    // it gives undefined.
    addRow("an array's elements are inherited", 8, R"(push "a", 1; initarray; store 1; pop
        push 0; initobject; store 2; pop; push r:2, "__proto__", r:1; setmember
        push r:2, 0; getmember; trace; push 0, r:2, "join"; callmethod; trace)",
           "a\nundefined");
    // The comparator traces its arguments, which pins the order of calls, a thing scripts can
    // observe. For 3,1,2 the pivot 3 is compared with 1 and 2, then the remaining part has 2 for
    // its pivot and compares it with 1. Another correct sorting method would fail this row.
    addRow("sort calls the comparator as Flash's quicksort does, the leftmost element the pivot", 8,
           R"(push 2, 1, 3, 3; initarray; store 1; pop
        function (a, b) {
            push "a"; getvariable; push ","; add2; push "b"; getvariable; add2; trace
            push "a"; getvariable; push "b"; getvariable; subtract; return
        }
        push 1, r:1, "sort"; callmethod; trace)",
           "3,1\n3,2\n2,1\n1,2,3");
    // The array is 9,"10". One of them is text, so they are compared as text in spite of the
    // option, and "10" comes before "9".
    addRow("NUMERIC compares numbers only: text stays text", 8,
           R"(push 16, "10", 9, 2; initarray; push "sort"; callmethod; trace)", "10,9");
    // Checks no more than that the program completes and prints nothing; whether stop reaches the
    // clip is tested with the timeline methods.
    addRow("stop and play", 8, R"(stop; push "child"; getvariable; pop)", "");
}

// Runs one row of either table on a fresh Movie.
void tst_Avm1Machine::programPrintsWhatFlashPrints()
{
    QFETCH(int, version);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QFETCH(Status, status);

    Movie movie;
    // The row of relative paths needs a clip with a parent, and its program is told apart by its
    // opening text. A new row that begins this way runs on child too.
    const bool fromChild = program.startsWith(QLatin1String("push \"../"));
    // The status is compared first, and QCOMPARE returns from the test on a mismatch, so a wrong
    // status hides the difference in output.
    QCOMPARE(movie.run(program, version, fromChild ? movie.child : nullptr), status);
    QCOMPARE(movie.host.output().join(QLatin1Char('\n')), expected);
}

// Programs that are broken or would run forever. The expected text is what was traced before the
// stop, so the rows also check that earlier output is kept and that nothing runs after it.
void tst_Avm1Machine::badCodeStopsCleanly_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Status>("status");

    addRow("an endless loop is too slow", 8, "loop: jump loop", "", Status::TooSlow);
    // F calls itself with no way out. The depth has to be caught before the steps run out, and
    // before the host's own stack does.
    addRow("endless recursion overflows", 8,
           "function f() { push 0, \"f\"; callfunction }; push 0, \"f\"; callfunction", "", Status::StackOverflow);
    addRow("a stack that only grows overflows", 8, "loop: push 1; jump loop", "", Status::StackOverflow);
    // The push claims five bytes and fewer follow. The action before it has already run, so its
    // "a" stays in the output.
    addRow("an action longer than the code", 8, "push \"a\"; trace; bytes 96 05 00 07", "a", Status::MalformedCode);
    addRow("an action header cut short", 8, "bytes 96 01", "", Status::MalformedCode);
    // The distance is a signed 16-bit number, low byte first: ff 7f is 32767 forwards. The next
    // row uses 00 80, 32768 backwards.
    addRow("a jump past the end of the code", 8, "bytes 99 02 00 ff 7f", "", Status::MalformedCode);
    addRow("a jump before the start of the code", 8, "bytes 99 02 00 00 80", "", Status::MalformedCode);
    addRow("an unknown push type", 8, "bytes 96 01 00 0f", "", Status::MalformedCode);
    // The text A, B fills the push to its last byte with no zero to end it; reading on would leave
    // the action.
    addRow("a push string without its end", 8, "bytes 96 03 00 00 41 42", "", Status::MalformedCode);
    // A function with no name and no parameters whose body is said to be 255 bytes long. The
    // length is refused when the function is defined; it is never called.
    addRow("a function body longer than the code", 8, "bytes 9b 05 00 00 00 00 ff 00", "", Status::MalformedCode);
    // The first of the block's three sizes says 255 bytes while nothing follows the header. The
    // with block in the next row is wrong in the same way and needs the push before it for its
    // object.
    addRow("a try block longer than the code", 8, "bytes 8f 08 00 00 ff 00 00 00 00 00 00", "", Status::MalformedCode);
    addRow("a with block longer than the code", 8, "push 1; bytes 94 02 00 ff 00", "", Status::MalformedCode);
    // Turning the array into text asks its element 0, the array itself, for its text, and so on
    // without end. The recursion happens inside the machine and not in script calls, so it needs
    // the depth check as well.
    addRow("an array that prints itself overflows", 8, R"(push 0; initarray; store 1; push 0; push r:1; setmember
        push r:1; trace)",
           "", Status::StackOverflow);
    // The object becomes its own prototype, so looking for "missing" has no end of the chain to
    // reach. The walk is bounded and ends the script instead of hanging.
    addRow("a cyclic prototype chain ends the script", 8,
           R"(push 0; initobject; store 1; push "__proto__"; push r:1; setmember
        push r:1; push "__proto__"; getmember; push "__proto__"; push r:1; setmember
        push r:1; push "missing"; getmember; trace)",
           "", Status::StackOverflow);
    // Few actions are run, so the step limit alone would let the memory grow first; the string
    // limit stops it.
    addRow("a string that doubles forever runs out of memory", 8, R"(push "x"; store 1
        loop: push r:1, r:1; add2; store 1; pop; jump loop)",
           "", Status::OutOfMemory);
    // Each round adds one element until Movie's limit of 10,000. The two rows after this one fill
    // an object and use the push method, so that no way of adding skips the check.
    addRow("an array that grows forever runs out of memory", 8, R"(push 0; initarray; store 1; push 0; store 2
        loop: push r:1, r:2, 1; setmember; push r:2; increment; store 2; pop; jump loop)",
           "", Status::OutOfMemory);
    addRow("an object that grows forever runs out of memory", 8, R"(push 0; initobject; store 1; push 0; store 2
        loop: push r:1, r:2, 1; setmember; push r:2; increment; store 2; pop; jump loop)",
           "", Status::OutOfMemory);
    addRow("pushing forever runs out of memory", 8, R"(push 0; initarray; store 1
        loop: push 1, 1; push r:1; push "push"; callmethod; pop; jump loop)",
           "", Status::OutOfMemory);
    // Seventeen doublings make a string of 131,072 characters, below the string limit. Each
    // further join builds another that long and drops it, so memory does not stop the loop and
    // time has to.
    addRow("joining long strings in a loop is too slow", 8, R"(push "x"; store 1; pop; push 0; store 2; pop
        grow: push r:1, r:1; add2; store 1; pop; push r:2; increment; store 2; push 17; less2; if grow
        loop: push r:1, "y"; add2; pop; jump loop)",
           "", Status::TooSlow);
    // The length is far beyond the element limit and is still accepted, because no element is
    // stored. The next row uses all the elements at once and is stopped.
    addRow("a huge array length costs nothing until used", 8,
           R"(push 0; initarray; store 1; push "length", 2000000000; setmember
        push r:1; push "length"; getmember; trace)",
           "2000000000");
    addRow("joining a huge array is too slow", 8, R"(push 0; initarray; store 1; push "length", 2000000000; setmember
        push r:1; trace)",
           "", Status::TooSlow);
    // A limit is not an exception that script can catch: nothing is traced, and the status is the
    // limit's own. Otherwise a loop around the try could go on forever.
    addRow("a catch cannot swallow a limit", 8, "try { loop: jump loop } catch(e) { push \"caught\"; trace }", "",
           Status::TooSlow);
    // Outside a function there are four registers. Storing to number 200 does nothing and reading
    // it gives undefined, with no error.
    addRow("a register beyond the four is ignored", 8, "push 1; store 200; push r:200; trace", "undefined");
    addRow("a constant beyond the pool is undefined", 8, "pool \"a\"; push c:5; trace", "undefined");
    addRow("calling a non-function gives undefined", 8, "push 0, \"nothing\"; callfunction; trace", "undefined");
    // Covers both forms of new. The first has an empty object in place of a class and an undefined
    // method name, the second a name that holds nothing.
    addRow("new on something not a function gives undefined", 8,
           "push 0; push 0; initobject; push undefined; newmethod; trace; push 0, \"nothing\"; newobject; trace",
           "undefined\nundefined");
    // An empty stack supplies undefined as often as asked, and two of them add to NaN at version
    // 8.
    addRow("popping an empty stack gives undefined", 8, "pop; pop; add2; trace", "NaN");
}

// QTest has loaded this slot's own table by now, so the shared body fetches the rows of
// badCodeStopsCleanly_data.
void tst_Avm1Machine::badCodeStopsCleanly() { programPrintsWhatFlashPrints(); }

// Rows of blocks that one machine runs one after another, as the actions of successive tags would
// be, to show what carries over between them.
void tst_Avm1Machine::blocksShareTheStackAndThePool_data()
{
    // A block is either a program or the marker "end frame", which is compared as a whole and must
    // not be changed in one place alone.
    QTest::addColumn<QStringList>("blocks"); // run in turn on one machine; "end frame" ends the frame
    QTest::addColumn<QString>("expected");

    // Neither block is complete alone: A waits on the stack until the second block adds B to it.
    QTest::newRow("a block pops what the one before left")
        << QStringList{R"(push "A")", R"(push "B"; add2; trace)"} << "AB";
    QTest::newRow("a block starts with the pool the last one declared")
        << QStringList{R"(pool "A")", "push c:0; trace"} << "A";
    // F reads "a" although "b" has been declared since, so a function remembers its pool. The pool
    // "c" it declares itself ends with the call, and the caller still reads "b".
    QTest::newRow("a function keeps the pool it was defined with")
        << QStringList{R"(pool "a"; function f() { push c:0; trace; pool "c" }; pool "b"
            push 0, "f"; callfunction; pop; push c:0; trace)"}
        << "a\nb";
    // The call pushes undefined as its result on top of what f left. The pop takes that result,
    // and the trace finds "left" below it.
    QTest::newRow("what a function leaves on the stack stays")
        << QStringList{R"(function f() { push "left" }; push 0, "f"; callfunction; pop; trace)"} << "left";
    // Both the 2 on the stack and the 1 in register 0 are gone afterwards, so code cannot pass
    // values to the next frame this way.
    QTest::newRow("the frame's end clears the stack and the global registers")
        << QStringList{"push 1; store 0; push 2", "end frame", "trace; push r:0; trace"} << "undefined\nundefined";
    // With no registers of its own, f reads the 5 from global register 1 and leaves 7 in register
    // 2 for its caller. Two pops follow the call: one for its result and one for the 7 that store
    // left on the stack.
    QTest::newRow("a function of no registers uses the global ones")
        << QStringList{R"(push 5; store 1; pop; function2 f() regs=0 { push r:1; trace; push 7; store 2 }
            push 0, "f"; callfunction; pop; pop; push r:2; trace)"}
        << "5\n7";
}

void tst_Avm1Machine::blocksShareTheStackAndThePool()
{
    QFETCH(QStringList, blocks);
    QFETCH(QString, expected);

    // Made once before the loop, unlike in the program tables: sharing this machine between the
    // blocks is what is tested.
    Movie movie;
    for (const QString &block : blocks) {
        // The marker is compared before anything is assembled, as it is no program.
        if (block == QLatin1String("end frame"))
            movie.machine.endFrame();
        else
            QCOMPARE(movie.run(block), Status::Completed);
    }
    QCOMPARE(movie.host.output().join(QLatin1Char('\n')), expected);
}

// Blocks inside blocks use up depth without any function call, so they need a limit of their own
// kind; the 2000 objects alone are far from the stack limit of 100,000.
void tst_Avm1Machine::deeplyNestedBlocksOverflow()
{
    Movie movie;
    // The size of a with block is a 16-bit field and the outermost holds the code of all the
    // others. At a dozen or so bytes a level 2000 levels fit; a much larger depth would not.
    const int depth = 2000;
    const QString program = QStringLiteral("push 1; with { ").repeated(depth) + QStringLiteral("push \"in\"; trace ") +
                            QStringLiteral("} ").repeated(depth);
    QCOMPARE(movie.run(program), Status::StackOverflow);
    // The trace is in the innermost block, so no output means the limit came before it.
    QCOMPARE(movie.host.output(), QStringList());
}

// Compares two sources that must agree: the codes isKnownAction names and the codes the machine
// does not skip. Adding an action to one side alone fails here, and the message gives the code in
// hexadecimal.
void tst_Avm1Machine::theKnownActionsAreExactlyThoseTheMachineRuns()
{
    // Every entry of the machine's table, End included.
    for (int code = 0; code < 256; ++code) {
        // A new machine per code, because skippedActions is compared with 0 and must not include
        // earlier codes.
        Movie movie;
        QByteArray bytes(1, char(code));
        // Codes from 0x80 up are followed by a two-byte length. Zero bytes give them an empty
        // body.
        if (code >= 0x80)
            bytes += QByteArray(2, '\0');
        bytes += '\0';
        // The status is left out on purpose of the check: with an empty body and an empty stack an
        // action may well fail, and only whether it was skipped counts.
        movie.machine.run(bytes, 8, movie.host.root());
        QVERIFY2((movie.machine.skippedActions() == 0) == avm1::isKnownAction(quint8(code)),
                 qPrintable(QString::number(code, 16)));
    }
}

// ScanActions reads code without running it, and these cases show that it goes into function
// bodies and notices blocks that do not fit.
void tst_Avm1Machine::scanFindsUnknownActionsInsideFunctions()
{
    const avm1::ActionScan known = avm1::scanActions(assembleActions(R"(function f() { push 1; trace }; stop)"));
    QVERIFY(known.complete);
    QVERIFY(known.unknownCodes.empty());
    // The definition, the push and the trace in its body, and the stop after it.
    QCOMPARE(known.actionCount, 4);

    // Code 0x01 appears twice in the body and is reported once. B0 carries an empty body, so the
    // scan can step over it and go on.
    const avm1::ActionScan unknown =
        avm1::scanActions(assembleActions(R"(function f() { bytes 01; bytes b0 00 00; bytes 01 }; stop)"));
    QVERIFY(unknown.complete);
    QCOMPARE(unknown.unknownCodes, (std::vector<quint8>{0x01, 0xb0}));

    // Three ways for lengths to be wrong: an action longer than the code, a with block and a try
    // block said to hold 255 bytes. The scan reports them through complete.
    QVERIFY(!avm1::scanActions(assembleActions(R"(bytes 96 09 00 00)")).complete);
    QVERIFY(!avm1::scanActions(assembleActions(R"(bytes 94 02 00 ff 00)")).complete);
    QVERIFY(!avm1::scanActions(assembleActions(R"(bytes 8f 07 00 00 ff 00 00 00 00 00)")).complete);

    // An End inside a function body ends the body only.
    const avm1::ActionScan afterEnd = avm1::scanActions(assembleActions(R"(function f() { end }; bytes 02)"));
    // The byte after the function is still reached, so the End did not stop the outer scan.
    QCOMPARE(afterEnd.unknownCodes, std::vector<quint8>{0x02});
}

// Tick is given the milliseconds since the last call, not a time of day. The interval is due at
// 100 and 200 and the timeout at 50, and the calls below move the clock to 40, 60, 110 and 210.
void tst_Avm1Machine::intervalsFollowTheHostClock()
{
    Movie movie;
    // The arguments are pushed backwards: setInterval(tick, 100) and setTimeout(function, 50). The
    // interval's number is kept in the variable id for clearInterval later.
    QCOMPARE(movie.run(R"(function tick() { push "tick"; trace }
        push "id", 100, "tick"; getvariable; push 2, "setInterval"; callfunction; setvariable
        push 50; function () { push "once"; trace }; push 2, "setTimeout"; callfunction; pop)"),
             Status::Completed);
    // At 40 nothing is due yet.
    QCOMPARE(movie.machine.tick(40), Status::Completed);
    QCOMPARE(movie.host.output(), QStringList());
    // Now at 60, past the timeout's 50 but short of the interval.
    movie.machine.tick(20);
    QCOMPARE(movie.host.output(), QStringList{QStringLiteral("once")});
    // 110 passes the first 100, and the next call, 210, passes 200, so two ticks are counted.
    movie.machine.tick(50);
    movie.machine.tick(100);
    QCOMPARE(movie.host.output().count(QStringLiteral("tick")), 2);
    // A second program on the same machine finds id among the root's variables.
    movie.run(R"(push "id"; getvariable; push 1, "clearInterval"; callfunction; pop)");
    // 500 more would be five ticks if the interval were still there; the counts stay at two and
    // one.
    movie.machine.tick(500);
    QCOMPARE(movie.host.output().count(QStringLiteral("tick")), 2);
    QCOMPARE(movie.host.output().count(QStringLiteral("once")), 1);
}

void tst_Avm1Machine::intervalsCanCallAMethod()
{
    Movie movie;
    // The call reads setInterval(o, "beat", 10, 7): an object, a method's name, the delay, and
    // what to pass on. The output o7 joins this.name and the argument, so it proves both arrive.
    QCOMPARE(movie.run(R"(push "o", "name", "o", 1; initobject; setvariable
        push "o"; getvariable; push "beat"; function (n) { push "this"; getvariable; push "name"; getmember; push "n"; getvariable; add2; trace }; setmember
        push 7, 10, "beat"; push "o"; getvariable; push 4, "setInterval"; callfunction; pop)"),
             Status::Completed);
    // Each call moves the clock by one full delay, so beat runs once per call.
    movie.machine.tick(10);
    movie.machine.tick(10);
    QCOMPARE(movie.host.output(), (QStringList{QStringLiteral("o7"), QStringLiteral("o7")}));
}

void tst_Avm1Machine::timerReadsTheHostClock()
{
    Movie movie;
    // The fraction is there on purpose: getTimer and the gettime action must both cut 1234.75 to
    // 1234 and not round it up.
    movie.host.setTime(1234.75);
    QCOMPARE(movie.run(R"(push 0, "getTimer"; callfunction; trace; gettime; trace)"), Status::Completed);
    QCOMPARE(movie.host.output(), (QStringList{QStringLiteral("1234"), QStringLiteral("1234")}));
}

void tst_Avm1Machine::hostInstalledFunctionsAreCallable()
{
    Movie movie;
    // The function below captures this list by reference and writes to it on every call, so it has
    // to be in scope as long as the script may call it.
    QList<double> received;
    // Defined on _global, so a script on any clip finds it by its plain name.
    movie.machine.global()->define(
        QStringLiteral("hostFn"),
        movie.machine.newFunction([&](avm1::Machine &m, avm1::Object *, avm1::Arguments args) {
            // The arguments arrive in the script's order: push 2, 1, 2 passes 1 and then 2, the
            // last 2 being the count.
            for (const avm1::Value &value : args)
                received << m.toNumber(value);
            return avm1::Value(QStringLiteral("from host"));
        }));
    QCOMPARE(movie.run("push 2, 1, 2, \"hostFn\"; callfunction; trace"), Status::Completed);
    QCOMPARE(received, (QList<double>{1, 2}));
    QCOMPARE(movie.host.output(), QStringList{QStringLiteral("from host")});

    avm1::Value result;
    // The second half goes the other way, from the host: it fetches the function as a value and
    // calls it with no object for this. The result is written through the pointer.
    const avm1::Value handler = movie.machine.getMember(movie.machine.global(), QStringLiteral("hostFn"));
    const avm1::Value arguments[] = {7};
    QCOMPARE(movie.machine.call(handler, avm1::Value(), arguments, &result), Status::Completed);
    QCOMPARE(result.string(), QStringLiteral("from host"));
}

void tst_Avm1Machine::functionsSurviveGarbageCollection()
{
    Movie movie;
    // Leaves one function that a root variable refers to and one object that nothing refers to any
    // more.
    movie.run(R"(function keep() { push "kept"; trace }
        push "garbage", 0; initobject; setvariable; push "garbage"; delete2; pop)");
    movie.machine.collectGarbage();
    // The function's own code must survive as well: the bytes it was assembled from ended with the
    // run above.
    QCOMPARE(movie.run("push 0, \"keep\"; callfunction; pop"), Status::Completed);
    QCOMPARE(movie.host.output(), QStringList{QStringLiteral("kept")});
}

// A script may keep a reference to a clip after the host has removed it. Such a reference stays a
// value that can be used, but it leads nowhere.
void tst_Avm1Machine::removedClipAddressesNothing()
{
    Movie movie;
    movie.run(R"(push "saved", "child"; getvariable; setvariable)");
    // Only the machine is told; the fake clip itself still exists, so the undefined below comes
    // from the machine and not from a lack of data.
    movie.machine.clipRemoved(movie.child);
    // Reading a member gives undefined. Calling a method gives null, which strictequals tells
    // apart from undefined.
    QCOMPARE(movie.run(R"(push "saved"; getvariable; push "_x"; getmember; trace
        push 0; push "saved"; getvariable; push "valueOf"; callmethod; push null; strictequals; trace)"),
             Status::Completed);
    QCOMPARE(movie.host.output(), (QStringList{QStringLiteral("undefined"), QStringLiteral("true")}));
}

void tst_Avm1Machine::hostCallsScriptHandlers()
{
    Movie movie;
    // Runs with child as the target, so the plain setvariable makes the handler a member of child,
    // where callMethod looks for it.
    movie.run(
        R"(push "onEnterFrame"; function (n) { push "this"; getvariable; targetpath; push " "; add2; push "n"; getvariable; add2; trace; push "done"; return }; setvariable)",
        8, movie.child);
    avm1::Value result;
    const avm1::Value frame[] = {3};
    // The host passes 3 and gets "done" back; the traced line shows that this is the clip whose
    // object was given.
    QCOMPARE(
        movie.machine.callMethod(movie.machine.clipObject(movie.child), QStringLiteral("onEnterFrame"), frame, &result),
        Status::Completed);
    QCOMPARE(movie.host.output(), QStringList{QStringLiteral("_level0.child 3")});
    QCOMPARE(result.string(), QStringLiteral("done"));
    // Child has no onUnload. That is no error: the call completes and does nothing, so a host can
    // send events without asking first whether a handler exists.
    QCOMPARE(movie.machine.callMethod(movie.machine.clipObject(movie.child), QStringLiteral("onUnload"), {}),
             Status::Completed);
}

void tst_Avm1Machine::timelineMethodsDriveTheClip()
{
    Movie movie;
    avm1::Object *prototype = movie.machine.newObject();
    // Until a clip uses the prototype nothing the collector knows of refers to it, so it is kept
    // by hand.
    movie.machine.keepAlive(prototype);
    avm1::installTimelineMethods(movie.machine, prototype);
    // From here on the clips of this host offer the installed methods.
    movie.host.setClipPrototype(prototype);
    // Counted from 0, so a script sees frame 9 after going there. Numbers passed to gotoAndStop
    // count from 1, and 3 reads back as 3.
    movie.host.root()->labels()[QStringLiteral("end")] = 8;
    // Each move is read back through _currentframe: child goes to 3, the root to 9 by label and
    // then to 8 by prevFrame. The two sizes come from the fake host.
    QCOMPARE(movie.run(R"(push 3, 1; push "child"; getvariable; push "gotoAndStop"; callmethod; pop
        push "child", 4; getproperty; trace
        push "end", 1, "this"; getvariable; push "gotoAndPlay"; callmethod; pop; push "_currentframe"; getvariable; trace
        push 0, "this"; getvariable; push "prevFrame"; callmethod; pop; push "_currentframe"; getvariable; trace
        push 0, "this"; getvariable; push "stop"; callmethod; pop
        push 0, "this"; getvariable; push "getBytesLoaded"; callmethod; trace
        push 0, "this"; getvariable; push "getBytesTotal"; callmethod; trace)"),
             Status::Completed);
    QCOMPARE(movie.host.output().join(QLatin1Char(' ')), QStringLiteral("3 9 8 1000 1000"));
    // GotoAndPlay had started the root, so the stop at the end of the program is what this checks;
    // child was halted by gotoAndStop.
    QVERIFY(!movie.host.root()->playing());
    QVERIFY(!movie.child->playing());
}

void tst_Avm1Machine::functionsRunAtTheVersionTheyWereDefinedIn()
{
    // A loaded SWF 8 movie's function called from SWF 6 code: each side keeps its own rules.
    Movie movie;
    movie.run(R"(function f() { push "in f: ", undefined; add2; trace })", 8);
    // F is called at version 6 but joins undefined by its name, as version 8 does. The second
    // trace comes after the call and gives empty text, so the caller's version is back in force.
    movie.run(R"(push 0, "f"; callfunction; pop; push "after: ", undefined; add2; trace)", 6);
    QCOMPARE(movie.host.output(), (QStringList{QStringLiteral("in f: undefined"), QStringLiteral("after: ")}));
}

// A host's object that holds memory outside the heap, as a bitmap holds its pixels.
class HoldingObject final : public avm1::Object
{
public:
    HoldingObject(avm1::Object *prototype, qsizetype bytes) : Object(prototype), m_bytes(bytes) {}
    // The machine's own count covers the object alone; this tells it of the bytes behind the
    // object.
    qsizetype heldBytes() const override { return m_bytes; }

private:
    qsizetype m_bytes;
};

void tst_Avm1Machine::hostMemoryCountsAgainstTheBudget_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fits");
    // Five objects of 10 MiB make 50 of the 64 MiB allowed.
    QTest::newRow("within the budget") << 5 << true;
    // Six would make 60, so the seventh is the first that cannot fit, and the loop ends long
    // before 40.
    QTest::newRow("past the budget") << 40 << false;
}

void tst_Avm1Machine::hostMemoryCountsAgainstTheBudget()
{
    QFETCH(int, count);
    QFETCH(bool, fits);
    constexpr qsizetype each = 10 << 20;
    Movie movie;
    movie.machine.setMemoryBudget(qsizetype(64) << 20);
    bool charged = true;
    for (int i = 0; i < count && charged; ++i) {
        // Asked before the object is made, so a refusal comes while nothing has been allocated
        // yet; the loop then stops without creating it.
        charged = movie.machine.chargeMemory(each);
        // Storing the object on _global under its own number keeps it reachable. Without that a
        // collection could free the earlier ones, and 40 might fit after all.
        if (charged)
            movie.machine.global()->define(QString::number(i), movie.machine.newDerived<HoldingObject>(nullptr, each));
    }
    QCOMPARE(charged, fits);
    // More than the whole budget in one request has to be refused, however much could be freed,
    // also in the row that fits.
    QVERIFY(!movie.machine.chargeMemory(qsizetype(65) << 20));
}

void tst_Avm1Machine::garbageIsCollectedWithoutTheHostAsking()
{
    Movie movie;
    // Makes 30,000 objects that are dropped at once, besides one that stays in a variable.
    // Assembled once, as the 20 frames below run the same bytes.
    const QByteArray makesGarbage = assembleActions(R"(push "kept", 0; initobject; setvariable; push 0; store 1; pop
        loop: push 0; initobject; pop; push r:1; increment; store 1; push 30000; less2; if loop)");
    qsizetype most = 0;
    for (int frame = 0; frame < 20; ++frame) {
        // Twenty runs take over five million steps together and still complete, so the limit of a
        // million counts per run and not over the machine's life.
        QCOMPARE(movie.machine.run(makesGarbage, 8, movie.host.root()), Status::Completed);
        // Looked at after each run, since the count may fall again by the end and the highest one
        // is what matters.
        most = std::max(most, movie.machine.objectCount());
    }
    // 600,000 objects were made in all, so a count below 200,000 means that they were collected on
    // the way; collectGarbage is not called here.
    QVERIFY2(most < 200'000, qPrintable(QString::number(most)));
    // The collections must have spared what a variable still refers to.
    QCOMPARE(movie.run(R"(push "kept"; getvariable; typeof; trace)"), Status::Completed);
    QCOMPARE(movie.host.output(), QStringList{QStringLiteral("object")});
}

// The host hears of variables, functions and clip methods that hold nothing; the members of plain
// objects are the movie's own business.
void tst_Avm1Machine::namesThatHoldNothingReachTheHost_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("names");

    // A read of an unset variable is reported by its plain name.
    QTest::newRow("a variable") << R"(push "nothing"; getvariable; pop)" << QStringList{"nothing"};
    QTest::newRow("a variable set before")
        << R"(push "x", 1; setvariable; push "x"; getvariable; pop)" << QStringList{};
    // Calling a missing function is reported once, although the call both looks the name up and
    // fails to run it.
    QTest::newRow("a function") << R"(push 0, "showLesson"; callfunction; pop)" << QStringList{"showLesson"};
    // Built-in functions count as found, so the list stays empty.
    QTest::newRow("a function the machine has") << R"(push 0, "getTimer"; callfunction; pop)" << QStringList{};
    QTest::newRow("a class") << R"(push 0, "Lesson"; newobject; pop)" << QStringList{"Lesson"};
    // A clip's method is reported with the clip's path in front. The row after it makes the same
    // mistake on a plain object and expects silence.
    QTest::newRow("a clip's method") << R"(push 0, "child"; getvariable; push "lineTo"; callmethod; pop)"
                                     << QStringList{"child.lineTo"};
    QTest::newRow("a plain object's method")
        << R"(push "o", 0, "Object"; newobject; setvariable; push 0, "o"; getvariable; push "m"; callmethod; pop)"
        << QStringList{};
}

void tst_Avm1Machine::namesThatHoldNothingReachTheHost()
{
    QFETCH(QString, program);
    QFETCH(QStringList, names);
    Movie movie;
    QCOMPARE(movie.run(program), Status::Completed);
    // The whole list is compared, so a name reported twice or a stray extra one fails the row too.
    QCOMPARE(movie.host.undefinedNames(), names);
}

// No window or display is needed: the main function made here runs the tests with a
// QCoreApplication. The moc file is included because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_Avm1Machine)
#include "tst_avm1machine.moc"
