#!/usr/bin/python3
"""Writes the intervals of a data set's day files as a timewarrior database,
so that `timew summary` can be timed over the same intervals as a report.

usage: bench/timew_data.py DATA_FOLDER TIMEWARRIORDB

Each entry becomes one interval tagged with its task ID, in UTC (the bench
runs with TZ=UTC). An entry typed without a start time is placed at noon: a
timewarrior interval needs a start.
"""
import csv
import datetime
import glob
import os
import sys


def intervals(data_folder):
    for path in sorted(glob.glob(os.path.join(data_folder, 'TimeSheets', '*', '*.csv'))):
        with open(path, encoding='utf-8', errors='replace', newline='') as day_file:
            for row in csv.reader(day_file):
                if len(row) < 5 or not row[4].isdigit():
                    continue
                start = datetime.datetime.strptime(f'{row[0]} {row[3] or "12:00:00"}', '%Y-%m-%d %H:%M:%S')
                yield start, start + datetime.timedelta(seconds=int(row[4])), row[2]


def main(data_folder, database):
    os.makedirs(os.path.join(database, 'data'), exist_ok=True)
    open(os.path.join(database, 'timewarrior.cfg'), 'a').close()
    months = {}
    for start, end, task in intervals(data_folder):
        line = f'inc {start:%Y%m%dT%H%M%SZ} - {end:%Y%m%dT%H%M%SZ} # {task}\n'
        months.setdefault(f'{start:%Y-%m}', []).append(line)
    for month, lines in months.items():
        with open(os.path.join(database, 'data', f'{month}.data'), 'w') as data_file:
            data_file.writelines(sorted(lines))


if __name__ == '__main__':
    main(*sys.argv[1:3])
