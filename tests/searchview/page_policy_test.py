"""The page's content security policy: its exact text, and in headless Chromium that the page runs
under it with no violation while any change to its style or scripts is refused and reported.

    python3 page_policy_test.py --binary HJSEARCH [--browser]

Without --browser it checks the policy's text against hashes of the page's elements computed
here. With --browser it opens the page and altered copies of it in Chromium, and a probe page
under the same policy that tries WebAssembly and eval; it exits 77 (skipped) when Chromium is not
installed.
"""

import argparse
import base64
import hashlib
import html.parser
import os
import sys
import tempfile

import browser
import run_views

from browser import check, failures  # noqa: E402


def source(text):
    """The CSP source that allows an element whose text is `text`."""
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


class Elements(html.parser.HTMLParser):
    """The page's elements in order, as (tag, attributes, text) for style and script elements and
    (tag, attributes, None) for the rest."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.elements, self._open = [], None

    def handle_starttag(self, tag, attrs):
        self.elements.append([tag, dict(attrs), None])
        if tag in ("script", "style"):
            self._open = self.elements[-1]
            self._open[2] = ""

    def handle_data(self, data):
        if self._open is not None:
            self._open[2] += data

    def handle_endtag(self, tag):
        if self._open is not None and tag == self._open[0]:
            self._open = None


def elements(page):
    parser = Elements()
    parser.feed(page)
    parser.close()
    return parser.elements


def page_policy(page):
    metas = [a for tag, a, _ in elements(page)
             if tag == "meta" and a.get("http-equiv", "").lower() == "content-security-policy"]
    return metas[0]["content"] if len(metas) == 1 else None


def check_text(page):
    found = elements(page)
    scripts = [text for tag, a, text in found if tag == "script" and "type" not in a]
    styles = [text for tag, a, text in found if tag == "style"]
    check(len(scripts) >= 2 and len(styles) == 1,
          "the page has %d scripts and %d style elements" % (len(scripts), len(styles)))
    expected = ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; style-src %s; worker-src blob:"
                % (" ".join(source(s) for s in scripts), " ".join(source(s) for s in styles)))
    policy = page_policy(page)
    check(policy == expected, "the policy is %r, expected %r" % (policy, expected))
    # A policy in a meta element holds for what follows it: it comes before any style or script.
    tags = [tag for tag, a, _ in found]
    first_meta = next(i for i, (tag, a, _) in enumerate(found)
                      if tag == "meta" and "http-equiv" in a)
    check(first_meta < min(tags.index("style"), tags.index("script")),
          "the policy's meta element follows a style or a script")
    # What hashes cannot allow: style attributes, event handler attributes, javascript: links.
    for tag, attributes, _ in found:
        for name, value in attributes.items():
            check(name != "style" and not name.startswith("on")
                  and not (value or "").strip().lower().startswith("javascript:"),
                  "<%s %s=%r> would be refused by the policy" % (tag, name, value))
    return scripts, styles


# A script placed in a page under a policy: it reports in the title whether WebAssembly compiles
# and whether eval runs.
PROBE = """
const wasm = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);  // an empty module
let compiled = 'refused', evaluated = 'refused';
try { new WebAssembly.Module(wasm); compiled = 'compiled'; } catch (e) {}
try { eval('1'); evaluated = 'evaluated'; } catch (e) {}
document.title = compiled + ' ' + evaluated;
"""

# Records the violations the document reports, before any of its own scripts runs.
LISTENER = """
window.hjViolations = [];
document.addEventListener('securitypolicyviolation',
  (e) => window.hjViolations.push(e.effectiveDirective));
"""


def violations(b):
    """The directives violated since the page was opened: from the document's events and from the
    console's security messages, which must agree on whether there were any."""
    reported = b.evaluate("window.hjViolations") or []
    b.drain()
    logged = [e["params"]["entry"]["text"] for e in b.events
              if e["method"] == "Log.entryAdded" and e["params"]["entry"]["source"] == "security"]
    check(bool(reported) == bool(logged),
          "the document reported %r, the console %r" % (reported, logged))
    return reported


def browser_checks(b, page, scripts, styles, folder):
    b.page("Page.addScriptToEvaluateOnNewDocument", {"source": LISTENER})

    def open_text(name, text, ready=True):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        b.open("file://" + path, ready)

    # The page as written: every part of it runs, nothing is refused.
    open_text("page.html", page)
    check(violations(b) == [], "the page violates its policy: %r" % violations(b))
    check(not b.script_errors(), "the page shows errors %r" % b.script_errors())
    check(b.evaluate("typeof hjPage === 'object' && hjPage.number()") == 1,
          "the page's scripts did not run")

    # Each change a policy by hashes must refuse, with the directive it violates.
    cases = []
    for k, text in enumerate(scripts):
        cases.append(("script %d changed" % (k + 1), page.replace(text, text + " ", 1),
                      "script-src-elem"))
    cases.append(("the style changed", page.replace(styles[0], styles[0] + " ", 1),
                  "style-src-elem"))
    cases.append(("a script added", page.replace("</body>", "<script>document.title = 'x';"
                                                            "</script></body>", 1),
                  "script-src-elem"))
    cases.append(("a style attribute", page.replace('<div id="main">',
                                                    '<div id="main" style="color: red">', 1),
                  "style-src-attr"))
    cases.append(("an event handler", page.replace("<h1", '<h1 onclick="1"', 1),
                  None))  # a handler is refused when it would run, not when it is parsed
    for name, text, directive in cases:
        check(text != page, "%s: the case leaves the page as it is" % name)
        # Part of the page is refused: it never becomes ready, and its load is all there is.
        open_text("changed.html", text, ready=False)
        if directive is None:
            b.evaluate("document.querySelector('h1').click()")
            directive = "script-src-attr"
        seen = violations(b)
        check(directive in seen, "%s: the violations reported are %r, not %s"
              % (name, seen, directive))

    # Without 'wasm-unsafe-eval' the page says in one line that it cannot run, and names the
    # program's version.
    open_text("no-wasm.html", page.replace(" 'wasm-unsafe-eval'", "", 1))
    notice = b.evaluate("document.getElementById('notice').hidden ? ''"
                        " : document.getElementById('notice').textContent")
    check("WebAssembly" in notice and "wasm-unsafe-eval" in notice and "\n" not in notice,
          "without 'wasm-unsafe-eval' the page says %r" % notice)
    check(b.evaluate("document.getElementById('version').textContent").startswith("hjsearch "),
          "the page does not name the version")

    # Without a worker the page says so in one line, and runs the search itself.
    open_text("no-worker.html", page.replace("; worker-src blob:", "", 1))
    b.evaluate("hjPage.whenShown()")
    notice = b.evaluate("document.getElementById('notice').hidden ? ''"
                        " : document.getElementById('notice').textContent")
    check("worker" in notice and "\n" not in notice, "without a worker the page says %r" % notice)
    check(b.evaluate("hjPage.number()") == 1, "without a worker the page shows no run")

    # Under the page's policy WebAssembly compiles and eval is refused; without
    # 'wasm-unsafe-eval' WebAssembly is refused too, so the probe tells the two apart.
    policy = page_policy(page)
    probe_source = source(PROBE)
    for name, wasm, title in [("the page's policy", True, "compiled refused"),
                              ("without 'wasm-unsafe-eval'", False, "refused refused")]:
        probe_policy = policy.replace(" 'wasm-unsafe-eval'",
                                      " %s%s" % (probe_source, " 'wasm-unsafe-eval'" if wasm else ""))
        check(probe_policy != policy, "the probe's policy was not made")
        open_text("probe.html", '<!DOCTYPE html>\n<html><head><meta charset="utf-8">'
                  '<meta http-equiv="Content-Security-Policy" content="%s"><title>-</title>'
                  '</head><body><script>%s</script></body></html>\n' % (probe_policy, PROBE))
        shown = b.evaluate("document.title")
        check(shown == title, "%s: the probe says %r, expected %r" % (name, shown, title))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--browser", action="store_true")
    args = parser.parse_args()
    if args.browser and browser.find_chromium() is None:
        print("chromium is not installed: skipped")
        return browser.SKIP
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "written.html")
        run_views.run_program(args.binary, ["2", "5", "5", "2"], path,
                              os.path.join(folder, "written.svg"))
        with open(path, encoding="utf-8") as f:
            page = f.read()
        scripts, styles = check_text(page)
        if args.browser:
            with browser.Browser() as b:
                browser_checks(b, page, scripts, styles, folder)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
