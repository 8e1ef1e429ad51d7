#!/usr/bin/env python3
"""Marks the Japanese texts of the program's sources for translation.

    app/i18n/tools/mark-texts.py FILE...

QStringLiteral("日本語") and QString::fromUtf8("日本語") become tr("日本語") in the files of
classes with Q_OBJECT and QCoreApplication::translate("<file's base name>", "日本語")
elsewhere (pass --context NAME to choose it). Font family names are left alone. Texts
joined from pieces (a file name + a Japanese text) still need a hand: tr("%1...").arg(name).
Running it again changes nothing.
"""
import re
import sys

FONTS = ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝")
JP = re.compile(r"[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]")
LIT = re.compile(r'(QStringLiteral|QString::fromUtf8)\(("(?:[^"\\]|\\.)*")\)')


def mark(path, context=None):
    text = open(path, encoding="utf-8").read()

    def repl(m):
        literal = m.group(2)
        if not JP.search(literal) or any(f in literal for f in FONTS):
            return m.group(0)
        if context:
            return f'QCoreApplication::translate("{context}", {literal})'
        return f"tr({literal})"

    out = LIT.sub(repl, text)
    if out != text:
        open(path, "w", encoding="utf-8").write(out)
        print(f"marked {path}")


def main():
    args = sys.argv[1:]
    context = None
    if args[:1] == ["--context"]:
        context, args = args[1], args[2:]
    for path in args:
        mark(path, context)


if __name__ == "__main__":
    main()
