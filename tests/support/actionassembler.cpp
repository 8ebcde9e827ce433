/*
 * Translates a small assembly language into the bytes of an action list, for tests that need
 * bytecode without a compiled file. The Assembler reads the source one token ahead in a single
 * pass, and each statement appends its finished action to the buffer of the block it is in. Bodies
 * in braces are assembled by a recursive call into a buffer of their own, so their size is known
 * before the header in front of them is written. Jump distances are filled in at the end of each
 * block, when its labels are known. Malformed source ends the test run through qFatal, so there is
 * no error result to check.
 */
#include "tests/support/actionassembler.h"

#include "avm1/actions.h"
#include "avm1/text.h"
#include "swf/action.h"

#include <QHash>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace {

using avm1::ActionCode;

// The actions without payload by the format layer's names in lower case, and Call, whose payload is empty.
const QHash<QString, ActionCode> &simpleActions()
{
    // Built on the first call and shared by later ones.
    static const QHash<QString, ActionCode> table = [] {
        QHash<QString, ActionCode> names;
        for (int code = 0; code <= 0xff; ++code) {
            const std::string_view name = swf::actionName(quint8(code));
            // Codes from 0x80 carry a length field and mostly need operands, so they have branches
            // of their own in statement(). Codes the format layer has no name for are left out.
            if (!name.empty() && (code < 0x80 || ActionCode(code) == ActionCode::Call))
                names.insert(QString::fromLatin1(name.data(), qsizetype(name.size())).toLower(), ActionCode(code));
        }
        return names;
    }();
    return table;
}

// For a String the text is the content without quotes and with escapes resolved, for a Number the
// characters as written, and for Punct a single character.
struct Token
{
    enum Kind { Word, String, Number, Punct, End } kind = End;
    QString text;
};

class Assembler
{
public:
    // Loads the first token, because the parsing methods expect m_token to hold the next unread
    // one.
    Assembler(const QString &source, int swfVersion) : m_source(source), m_version(swfVersion) { next(); }

    // Assembles statements until '}' or the end; labels are local to the block.
    QByteArray block()
    {
        QByteArray out;
        // Maps a label to the offset in out of the action that follows it.
        QHash<QString, qsizetype> labels;
        // Position of each two-byte distance still to be filled in, with the label it refers to.
        QList<std::pair<qsizetype, QString>> fixups;
        while (m_token.kind != Token::End && !isPunct("}")) {
            // next() turns a line break into a semicolon, so blank lines and line ends pass
            // through here.
            if (isPunct(";")) {
                next();
                continue;
            }
            // A word is a label if a colon follows and an action otherwise, so a label may share
            // the name of an action. Labels keep their case, while action names are compared in
            // lower case.
            const QString word = expectWord();
            if (isPunct(":")) {
                next();
                labels[word] = out.size();
                continue;
            }
            statement(word.toLower(), out, fixups);
        }
        // Done after the whole block has been read, so that a jump may go forward to a label
        // defined later.
        for (const auto &[at, label] : std::as_const(fixups)) {
            if (!labels.contains(label))
                qFatal("assembler: unknown label %s", qPrintable(label));
            // The distance counts from the end of the jump action, which is two bytes past the
            // start of this field. With the jump at offset 0 the field is at 3, so a label at 5
            // gives 0 and a label at 0 gives -5. Being relative, it stays valid when the block is
            // copied into an outer one.
            const qint16 offset = qint16(labels[label] - (at + 2));
            qToLittleEndian(offset, out.data() + at);
        }
        return out;
    }

private:
    // Appends one complete action. Most branches only set code and payload and share the tail that
    // writes code, length and payload; those that return early have already written their own
    // bytes.
    void statement(const QString &word, QByteArray &out, QList<std::pair<qsizetype, QString>> &fixups)
    {
        if (simpleActions().contains(word)) {
            const auto code = quint8(simpleActions()[word]);
            out += char(code);
            // Call (0x9e) has no payload but, like every code from 0x80, a length field.
            if (code >= 0x80)
                appendU16(out, 0);
            return;
        }
        QByteArray payload;
        ActionCode code = ActionCode::End;
        if (word == QLatin1String("push")) {
            code = ActionCode::Push;
            // The items of one list go into a single push action. A line break after the comma is
            // not allowed, since it arrives as a semicolon.
            do {
                pushItem(payload);
            } while (accept(","));
        } else if (word == QLatin1String("jump") || word == QLatin1String("if")) {
            code = word == QLatin1String("jump") ? ActionCode::Jump : ActionCode::If;
            out += char(code);
            appendU16(out, 2);
            // Records where the distance belongs before the two placeholder bytes are added.
            fixups.append({out.size(), expectWord()});
            appendU16(out, 0);
            return;
        } else if (word == QLatin1String("pool")) {
            code = ActionCode::ConstantPool;
            QStringList strings;
            do {
                strings << expectString();
            } while (accept(","));
            // The number of strings precedes them, so the list is collected first.
            appendU16(payload, quint16(strings.size()));
            for (const QString &s : strings)
                appendString(payload, s);
        } else if (word == QLatin1String("store")) {
            code = ActionCode::StoreRegister;
            payload += char(expectNumber());
        } else if (word == QLatin1String("gotoframe")) {
            code = ActionCode::GotoFrame;
            appendU16(payload, quint16(expectNumber()));
        } else if (word == QLatin1String("gotolabel") || word == QLatin1String("settarget")) {
            code = word == QLatin1String("gotolabel") ? ActionCode::GotoLabel : ActionCode::SetTarget;
            appendString(payload, expectString());
        } else if (word == QLatin1String("geturl")) {
            code = ActionCode::GetUrl;
            appendString(payload, expectString());
            expect(",");
            appendString(payload, expectString());
        } else if (word == QLatin1String("geturl2")) {
            code = ActionCode::GetUrl2;
            payload += char(expectNumber());
        } else if (word == QLatin1String("gotoframe2")) {
            code = ActionCode::GotoFrame2;
            const int flags = int(expectNumber());
            payload += char(flags);
            // Flag 2 announces a further 16-bit number, so the source has to supply one:
            // "gotoframe2 3, 10" gives the payload 03 0a 00, "gotoframe2 1" just 01.
            if (flags & 2) {
                expect(",");
                appendU16(payload, quint16(expectNumber()));
            }
        } else if (word == QLatin1String("waitforframe")) {
            code = ActionCode::WaitForFrame;
            appendU16(payload, quint16(expectNumber()));
            expect(",");
            payload += char(expectNumber());
        } else if (word == QLatin1String("waitforframe2")) {
            code = ActionCode::WaitForFrame2;
            payload += char(expectNumber());
        } else if (word == QLatin1String("function") || word == QLatin1String("function2")) {
            defineFunction(word == QLatin1String("function2"), out);
            return;
        } else if (word == QLatin1String("try")) {
            tryBlock(out);
            return;
        } else if (word == QLatin1String("with")) {
            // The body is assembled first because its size goes in front of it. The action's
            // length is 2, for the size field alone; the body follows outside that length.
            const QByteArray body = braced();
            out += char(ActionCode::With);
            appendU16(out, 2);
            appendU16(out, quint16(body.size()));
            out += body;
            return;
        } else if (word == QLatin1String("bytes")) {
            // Raw hex bytes without code or length. Both kinds are taken because 9f starts with a
            // digit and reads as a Number while ff reads as a Word. A line break or semicolon has
            // to end the list, or the next action's name would be taken as a byte.
            while (m_token.kind == Token::Number || m_token.kind == Token::Word) {
                out += char(m_token.text.toInt(nullptr, 16));
                next();
            }
            return;
        } else
            qFatal("assembler: unknown action %s", qPrintable(word));
        out += char(code);
        // The length covers the payload only, not the code byte or the length field: "gotoframe 5"
        // has length 2 and payload 05 00. It must fit into 16 bits.
        appendU16(out, quint16(payload.size()));
        out += payload;
    }

    // Appends a type byte and the value in the form that type calls for.
    void pushItem(QByteArray &payload)
    {
        if (m_token.kind == Token::String) {
            payload += char(0);
            appendString(payload, m_token.text);
            next();
            return;
        }
        if (m_token.kind == Token::Number) {
            const QString text = m_token.text;
            next();
            bool isInteger = false;
            const qlonglong integer = text.toLongLong(&isInteger);
            // Whole numbers in the signed 32-bit range become type 7. The rest become doubles:
            // 2147483648 is out of range, and 1.0 is not read as an integer because of its point.
            if (isInteger && integer >= -2147483648LL && integer <= 2147483647LL) {
                payload += char(7);
                appendU32(payload, quint32(qint32(integer)));
            } else {
                payload += char(6);
                const double value = text.toDouble();
                quint64 bits;
                std::memcpy(&bits, &value, sizeof bits);
                // The high half of the double goes first, though each half is little-endian in
                // itself. 1.0, with the bits 0x3ff0000000000000, becomes 00 00 f0 3f 00 00 00 00.
                appendU32(payload, quint32(bits >> 32));
                appendU32(payload, quint32(bits));
            }
            return;
        }
        const QString word = expectWord();
        if (word == QLatin1String("true") || word == QLatin1String("false")) {
            payload += char(5);
            payload += char(word == QLatin1String("true"));
        } else if (word == QLatin1String("null"))
            payload += char(2);
        else if (word == QLatin1String("undefined"))
            payload += char(3);
        else if (word == QLatin1String("r")) {
            expect(":");
            payload += char(4);
            payload += char(expectNumber());
        } else if (word == QLatin1String("c")) {
            expect(":");
            const int index = int(expectNumber());
            // An index below 256 takes the one-byte form, a larger one the two-byte form: c:300
            // gives 09 2c 01.
            if (index < 256) {
                payload += char(8);
                payload += char(index);
            } else {
                payload += char(9);
                appendU16(payload, quint16(index));
            }
        } else
            qFatal("assembler: bad push item %s", qPrintable(word));
    }

    // Reads an optional name, the parameters, optional settings and the body, and writes either
    // form of the function action. The opening brace has to be on the same line, as a line break
    // would arrive as a semicolon.
    void defineFunction(bool version2, QByteArray &out)
    {
        QString name;
        if (m_token.kind == Token::Word)
            name = expectWord();
        expect("(");
        QList<std::pair<int, QString>> parameters;
        while (!isPunct(")")) {
            QString parameter = expectWord();
            int reg = 0;
            // "r2:x" puts parameter x into register 2. Without a colon, a word beginning with r is
            // an ordinary name, and the register stays 0.
            if (parameter.startsWith(QLatin1Char('r')) && isPunct(":")) {
                next();
                reg = parameter.mid(1).toInt();
                parameter = expectWord();
            }
            parameters.append({reg, parameter});
            accept(",");
        }
        expect(")");
        int registers = 0, flags = 0;
        // Settings such as "regs=4" stand between the parameters and the body; every key other
        // than regs sets the flags. Only version 2 writes either value.
        while (m_token.kind == Token::Word) {
            const QString key = expectWord();
            expect("=");
            (key == QLatin1String("regs") ? registers : flags) = int(expectNumber());
        }
        const QByteArray body = braced();
        QByteArray payload;
        appendString(payload, name);
        appendU16(payload, quint16(parameters.size()));
        if (version2) {
            payload += char(registers);
            appendU16(payload, quint16(flags));
        }
        for (const auto &[reg, parameter] : std::as_const(parameters)) {
            if (version2)
                payload += char(reg);
            appendString(payload, parameter);
        }
        // The body's size is the last field of the payload, but the body comes after it and is not
        // counted in the action's length.
        appendU16(payload, quint16(body.size()));
        out += char(version2 ? ActionCode::DefineFunction2 : ActionCode::DefineFunction);
        appendU16(out, quint16(payload.size()));
        out += payload + body;
    }

    void tryBlock(QByteArray &out)
    {
        const QByteArray tryBody = braced();
        QByteArray catchBody, finallyBody;
        int flags = 0;
        QString catchName;
        // Stays -1 unless the catch names a register.
        int catchRegister = -1;
        // catch must follow the closing brace on the same line, since after a line break the token
        // here is a semicolon. The same goes for finally.
        if (m_token.kind == Token::Word && m_token.text == QLatin1String("catch")) {
            next();
            flags |= 1;
            expect("(");
            catchName = expectWord();
            // "catch (r:1)" selects register 1, while "catch (r)" is a variable named r, as
            // accept() consumes nothing when the colon is absent.
            if (catchName == QLatin1String("r") && accept(":")) {
                catchRegister = int(expectNumber());
                flags |= 4;
            }
            expect(")");
            catchBody = braced();
        }
        if (m_token.kind == Token::Word && m_token.text == QLatin1String("finally")) {
            next();
            flags |= 2;
            finallyBody = braced();
        }
        QByteArray payload;
        payload += char(flags);
        // The three sizes are written even for a part that is absent, which then has size 0.
        appendU16(payload, quint16(tryBody.size()));
        appendU16(payload, quint16(catchBody.size()));
        appendU16(payload, quint16(finallyBody.size()));
        // Either a register byte or a terminated name fills this field, and flag 4 tells which.
        // Without a catch the name is empty and only its terminator is written.
        if (catchRegister >= 0)
            payload += char(catchRegister);
        else
            appendString(payload, catchName);
        out += char(ActionCode::Try);
        appendU16(out, quint16(payload.size()));
        out += payload + tryBody + catchBody + finallyBody;
    }

    // block() also stops at the end of the source, so the second expect() is what reports a
    // missing closing brace.
    QByteArray braced()
    {
        expect("{");
        const QByteArray body = block();
        expect("}");
        return body;
    }

    // Low byte first, as in the other multi-byte fields of the format.
    void appendU16(QByteArray &out, quint16 value)
    {
        out += char(value & 0xff);
        out += char(value >> 8);
    }
    void appendU32(QByteArray &out, quint32 value)
    {
        appendU16(out, quint16(value & 0xffff));
        appendU16(out, quint16(value >> 16));
    }
    // The version is passed on because the encoding of text depends on it. The zero byte ends the
    // string, so the text itself must not contain one.
    void appendString(QByteArray &out, const QString &text)
    {
        out += avm1::encodeSwfText(text, m_version);
        out += char(0);
    }

    bool isPunct(const char *text) const { return m_token.kind == Token::Punct && m_token.text == QLatin1String(text); }
    // Consumes the token only when it matches, which lets callers try an optional part without
    // losing their place.
    bool accept(const char *text)
    {
        if (!isPunct(text))
            return false;
        next();
        return true;
    }
    void expect(const char *text)
    {
        if (!accept(text))
            qFatal("assembler: expected %s before '%s'", text, qPrintable(m_token.text));
    }
    QString expectWord()
    {
        if (m_token.kind != Token::Word)
            qFatal("assembler: expected a word before '%s'", qPrintable(m_token.text));
        // Copied before next() replaces the token.
        const QString word = m_token.text;
        next();
        return word;
    }
    QString expectString()
    {
        if (m_token.kind != Token::String)
            qFatal("assembler: expected a string before '%s'", qPrintable(m_token.text));
        const QString text = m_token.text;
        next();
        return text;
    }
    double expectNumber()
    {
        if (m_token.kind != Token::Number)
            qFatal("assembler: expected a number before '%s'", qPrintable(m_token.text));
        const QString text = m_token.text;
        next();
        // Hex numbers need the 0x prefix here, so 0x2a gives 42, while the bytes action reads its
        // items as hex without one.
        return text.startsWith(QLatin1String("0x")) ? double(text.mid(2).toInt(nullptr, 16)) : text.toDouble();
    }

    // Replaces m_token with the next token and leaves m_at just behind it. Line breaks are not
    // skipped with the other blanks, because they end statements.
    void next()
    {
        while (m_at < m_source.size() && (m_source[m_at].isSpace() && m_source[m_at] != QLatin1Char('\n')))
            ++m_at;
        // Not a test for equality: an unterminated string leaves m_at one past the end.
        if (m_at >= m_source.size()) {
            m_token = {Token::End, {}};
            return;
        }
        const QChar c = m_source[m_at];
        if (c == QLatin1Char('\n')) {
            ++m_at;
            m_token = {Token::Punct, QStringLiteral(";")};
        } else if (c == QLatin1Char('"')) {
            QString text;
            // A backslash makes the next character literal, so an escaped quote does not end the
            // string; only n is special and becomes a line break.
            for (++m_at; m_at < m_source.size() && m_source[m_at] != QLatin1Char('"'); ++m_at) {
                if (m_source[m_at] == QLatin1Char('\\') && m_at + 1 < m_source.size()) {
                    const QChar escaped = m_source[++m_at];
                    text += escaped == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : escaped;
                } else
                    text += m_source[m_at];
            }
            ++m_at;
            m_token = {Token::String, text};
        } else if (c.isDigit() ||
                   (c == QLatin1Char('-') && m_at + 1 < m_source.size() && m_source[m_at + 1].isDigit())) {
            // The first character, a digit or a minus before a digit, is passed at once, so
            // looking one back in the loop stays inside the number. A sign further on belongs to
            // it only after an e, as in 1e-5; letters are accepted for the sake of hex digits.
            const qsizetype start = m_at++;
            while (m_at < m_source.size() &&
                   (m_source[m_at].isLetterOrNumber() || m_source[m_at] == QLatin1Char('.') ||
                    ((m_source[m_at] == QLatin1Char('-') || m_source[m_at] == QLatin1Char('+')) &&
                     m_source[m_at - 1].toLower() == QLatin1Char('e'))))
                ++m_at;
            m_token = {Token::Number, m_source.mid(start, m_at - start)};
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            const qsizetype start = m_at;
            while (m_at < m_source.size() && (m_source[m_at].isLetterOrNumber() || m_source[m_at] == QLatin1Char('_') ||
                                              m_source[m_at] == QLatin1Char('$')))
                ++m_at;
            m_token = {Token::Word, m_source.mid(start, m_at - start)};
        } else {
            // Any other character is a token by itself; whether it makes sense is left to the
            // parsing methods.
            ++m_at;
            m_token = {Token::Punct, QString(c)};
        }
    }

    QString m_source;
    // Index of the first character not yet turned into a token.
    qsizetype m_at = 0;
    int m_version = 8;
    Token m_token;
};

} // namespace

QByteArray assembleActions(const QString &source, int swfVersion)
{
    Assembler assembler(source, swfVersion);
    QByteArray code = assembler.block();
    // The zero byte is the End action that closes the list. It is added here and not in block(),
    // because nested bodies are delimited by their sizes.
    code += char(0);
    return code;
}
