"""Writes sample files with Python's own writers into the folder given,
with the values they hold in values.json, for the reader tests."""
import csv
import json
import os
import sys

folder = sys.argv[1]
rows = [
    ["id", "name", "note"],
    ["1", "plain", "with, comma"],
    ["2", 'say "hi"', "two\r\nlines"],
    ["3", "tab\there", "lf\nonly"],
    ["4", "ümlaut €", ""],
    ["5", " blanks ", "back\\slash"],
    ["6", "😀", "'single'"],
]
with open(os.path.join(folder, "values.json"), "w", encoding="utf-8") as f:
    json.dump(rows, f)
with open(os.path.join(folder, "excel.csv"), "w", encoding="utf-8", newline="") as f:
    csv.writer(f, dialect="excel").writerows(rows)
with open(os.path.join(folder, "unix.csv"), "w", encoding="utf-8", newline="") as f:
    csv.writer(f, dialect="unix").writerows(rows)
with open(os.path.join(folder, "tabs.tsv"), "w", encoding="utf-8", newline="") as f:
    csv.writer(f, dialect="excel-tab").writerows(rows)
records = [dict(zip(rows[0], [int(r[0])] + r[1:])) for r in rows[1:]]
with open(os.path.join(folder, "rows.json"), "w", encoding="utf-8") as f:
    json.dump(records, f, indent=1)
with open(os.path.join(folder, "rows.jsonl"), "w", encoding="utf-8") as f:
    for r in records:
        f.write(json.dumps(r, ensure_ascii=False) + "\n")
import sqlite3

db = sqlite3.connect(os.path.join(folder, "rows.sqlite"))
db.execute('CREATE TABLE "odd ""name""" (id INTEGER, name TEXT, note TEXT, x REAL, b BLOB)')
db.execute("CREATE TABLE second (y INTEGER)")
for r in rows[1:]:
    db.execute('INSERT INTO "odd ""name""" VALUES (?, ?, ?, ?, ?)',
               (int(r[0]), r[1], r[2] or None, int(r[0]) / 3, bytes([0, 255, int(r[0])])))
db.commit()
db.close()
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def cell(text):
    paragraphs = "".join('<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % line
                         for line in text.split("\n"))
    return "<w:tc>%s</w:tc>" % paragraphs


def table(rows):
    return "<w:tbl>%s</w:tbl>" % "".join("<w:tr>%s</w:tr>" % "".join(cell(c) for c in r) for r in rows)


document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>'
            '<w:p><w:r><w:t>Intro</w:t></w:r></w:p>%s%s</w:body></w:document>'
            % (W, table([["id", "name"], ["1", "two\nlines"], ["2", "&lt;ümlaut &amp; €&gt;"]]),
               table([["second"]])))
with zipfile.ZipFile(os.path.join(folder, "tables.docx"), "w") as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/'
               'package/2006/content-types"/>')
    z.writestr("word/document.xml", document)
