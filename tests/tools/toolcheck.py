"""What the tool checks share: the failed checks so far and their lines."""

failures = []


def check(condition, what):
    """Notes a failed check (and prints it); gives the condition back."""
    if not condition:
        failures.append(what)
        print('FAIL ' + what)
    return condition


def report(start, text):
    """'ok' with the text when no check failed since failures had start entries."""
    print(('ok   ' if len(failures) == start else 'not  ') + text)
