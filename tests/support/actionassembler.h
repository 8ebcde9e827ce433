#pragma once

#include <QByteArray>
#include <QString>

// Turns readable action text into action bytes, so test tables show programs rather than hex:
//   push "x", 1; getVariable; add2; trace        one action per ';' or line
//   loop: ... if loop; jump done                  labels and branches
//   pool "a", "b"; push c:0, r:1                  constant pool entries and registers
//   function f(a, b) { ... }                      DefineFunction; function2 f(r1:a, b) regs=3 flags=0x1 { ... }
//   try { ... } catch(e) { ... } finally { ... }  catch(r:1) catches into a register
//   with { ... }; bytes 96 ff                     raw bytes for broken code
// Unknown words and bad syntax end in qFatal, so a typo in a table cannot pass as a test.
QByteArray assembleActions(const QString &source, int swfVersion = 8);
