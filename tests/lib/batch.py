"""Builds one batch file that runs many cases under a DOS or Windows shell and
judges their exit statuses with IF ERRORLEVEL, from the highest value down.

Each case writes its standard output to O<n>.TXT (redirection first on the
line: DOSBox's shell drops a redirection that follows an odd number of
quotes), where the shell can, its error output to S<n>.TXT, and appends
"<n> ok" or "<n> bad" to R.TXT.
"""

import pathlib

RESULTS = "R.TXT"
UNSAFE = set(b"%<>|&^\r\n")


class Batch:
    def __init__(self, tag=""):
        """tag: a prefix for this batch's file names, so two batches can share a folder."""
        self.tag = tag
        self.results = tag + RESULTS
        self.lines = []
        # (number, name, output file, expected bytes or None, status or None, error file or None)
        self.checks = []

    def command(self, line):
        """Adds a line that is not judged, such as setting the stage for a run."""
        self.lines.append(line.encode() if isinstance(line, str) else line)

    def run(self, name, command_line, status, expected=None, stdin=None, capture=True, expand=False,
            errors=False):
        """Adds one run; command_line is bytes exactly as the shell gets them.
        A status of None leaves the status unjudged. Without capture the
        output goes to the screen, and expected must be None. expand: the
        line names environment variables (%NAME%) for the shell to expand.
        errors: the error output goes to a file and must stay empty (not
        in DOS, whose shell cannot redirect it)."""
        bad = UNSAFE.intersection(command_line) - ({ord("%")} if expand else set())
        if bad:
            raise ValueError(f"{name}: the shell would act on {bytes(sorted(bad))!r}")
        if expected is not None and not capture:
            raise ValueError(f"{name}: output on the screen cannot be compared")
        number = len(self.checks) + 1
        output = f"{self.tag}O{number}.TXT"
        error_file = f"{self.tag}S{number}.TXT" if errors else None
        redirect = (f"> {output} " if capture else "") + (f"< {stdin} " if stdin else "")
        # Last on the line: Wine's cmd takes a 2 before the command for its first word.
        error_redirect = f" 2> {error_file}" if errors else ""
        self.lines.append(redirect.encode() + command_line + error_redirect.encode())
        self.checks.append((number, name, output, expected, status, error_file))
        if status is None:
            # Only the output is judged.
            self.lines.append(f">> {self.results} ECHO {number} ok".encode())
            return
        # ERRORLEVEL n is true for every status >= n.
        if status < 255:
            self.lines.append(f"IF ERRORLEVEL {status + 1} GOTO BAD{number}".encode())
        self.lines += [
            f"IF ERRORLEVEL {status} GOTO OK{number}".encode(),
            f":BAD{number}".encode(),
            f">> {self.results} ECHO {number} bad".encode(),
            f"GOTO END{number}".encode(),
            f":OK{number}".encode(),
            f">> {self.results} ECHO {number} ok".encode(),
            f":END{number}".encode(),
        ]

    def write(self, path, header=(), footer=()):
        lines = [l.encode() if isinstance(l, str) else l for l in header]
        lines += self.lines
        lines += [l.encode() if isinstance(l, str) else l for l in footer]
        pathlib.Path(path).write_bytes(b"\r\n".join(lines) + b"\r\n")

    def error_output(self, folder):
        """What each run that kept it wrote to its error output, by name."""
        return {name: (pathlib.Path(folder) / error_file).read_bytes()
                for _, name, _, _, _, error_file in self.checks
                if error_file and (pathlib.Path(folder) / error_file).exists()}

    def judge(self, folder):
        """Reads what the shell left behind; returns (name, ok, detail) per run."""
        folder = pathlib.Path(folder)
        verdicts = {}
        results = folder / self.results
        if results.exists():
            for line in results.read_bytes().decode("latin-1").splitlines():
                fields = line.split()
                if len(fields) == 2:
                    verdicts[int(fields[0])] = fields[1]
        outcome = []
        errors = self.error_output(folder)
        for number, name, output, expected, status, _ in self.checks:
            problems = []
            verdict = verdicts.get(number)
            if verdict is None:
                outcome.append((name, False, "never ran (the shell stopped or hung)"))
                continue
            if verdict != "ok":
                problems.append(f"status is not {status}")
            if expected is not None:
                path = folder / output
                got = path.read_bytes() if path.exists() else None
                if got != expected:
                    # From the first byte that differs: a wrong answer line comes after the box.
                    at = next((i for i, (a, b) in enumerate(zip(got or b"", expected)) if a != b),
                              min(len(got or b""), len(expected)))
                    problems.append(f"wrote {got[at:at + 90] if got else got!r} from byte {at}, "
                                    f"expected {expected[at:at + 90]!r}")
            if errors.get(name):
                problems.append(f"wrote to the error output {errors[name][:200]!r}")
            outcome.append((name, not problems, "; ".join(problems)))
        return outcome
