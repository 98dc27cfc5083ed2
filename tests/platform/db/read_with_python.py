"""Reads a dBASE table with dbfread and with dbf and prints both readings as JSON.

Values: text as str, numbers as float, dates as "yyyy-mm-dd", logicals as bool, blanks as null.
Usage: read_with_python.py TABLE.DBF
"""
import datetime
import json
import sys

import dbf
import dbfread


def plain(value):
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()[:10]
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        return value.rstrip()
    return str(value)


def with_dbfread(path):
    table = dbfread.DBF(path, char_decode_errors="strict")
    return {"encoding": table.encoding,
            "records": [{k: plain(v) for k, v in rec.items()} for rec in table]}


def with_dbf(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    try:
        names = table.field_names
        records = []
        for rec in table:
            if dbf.is_deleted(rec):
                continue
            records.append({name.upper(): plain(rec[name]) for name in names})
        return {"encoding": table.codepage.name, "records": records}
    finally:
        table.close()


print(json.dumps({"dbfread": with_dbfread(sys.argv[1]), "dbf": with_dbf(sys.argv[1])}, ensure_ascii=False))
