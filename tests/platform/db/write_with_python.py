"""Writes a dBASE table with the dbf package and prints what it wrote as JSON.

Usage: write_with_python.py TABLE.DBF
"""
import datetime
import json
import sys

import dbf

ROWS = [
    ("000001", "Muñoz Peñalver, Íñigo", 1234.5, 7, 0.125, datetime.date(2024, 2, 29), True),
    ("000002", "¿Qué? ¡Vaya! 100 € — Über", -0.5, -9999, -3.75, datetime.date(1000, 1, 1), False),
    ("000003", "", None, None, None, None, None),
    ("ÑANDÚ", "ç à è ò ª º", 0.0, 0, 0.0, datetime.date(1999, 12, 31), True),
]

table = dbf.Table(sys.argv[1],
                  "CODIGO C(6); NOMBRE C(40); SALDO N(12,2); UNIDADES N(5,0); TIPO F(10,3); ALTA D; EURO L",
                  codepage="cp1252", dbf_type="db3")
table.open(dbf.READ_WRITE)
for row in ROWS:
    table.append(row)
# A deleted record that readers must not show.
table.append(("BORRA", "borrado", 1.0, 1, 1.0, datetime.date(2000, 1, 1), True))
dbf.delete(table[-1])
table.close()


def plain(value):
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, (int, float)):
        return float(value)
    return value


names = ["CODIGO", "NOMBRE", "SALDO", "UNIDADES", "TIPO", "ALTA", "EURO"]
print(json.dumps([{n: plain(v) for n, v in zip(names, row)} for row in ROWS], ensure_ascii=False))
