# The files the whole-program rows open, written by vtx_bench_fixtures
# through the program's own codecs (the data record, the alarm-log line, the
# table line), so that what is measured is the program reading its formats.
import os
import subprocess


class Fixtures:
    def __init__(self, build):
        self.tool = os.path.join(build, "vtx_bench_fixtures")

    def _make(self, kind, path, count):
        subprocess.run([self.tool, kind, path, str(count)], check=True)
        return path

    def data_file(self, path, records):
        """A data file of one-minute records."""
        return self._make("data", path, records)

    def table_text(self, path, records):
        """The table's lines of that data file as plain text, for less."""
        return self._make("table", path, records)

    def alarm_log(self, path, lines):
        """An ALARM.LOG of alarm rises and falls, CR LF line ends."""
        return self._make("alarm", path, lines)

    def folder(self, directory, files):
        """A folder of data files of one record each."""
        return self._make("folder", directory, files)
