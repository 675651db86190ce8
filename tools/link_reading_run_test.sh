#!/usr/bin/env bash
# A run on a small site made to probe how links are read: a <base href>,
# percent-escaped and referenced names, a page named like a host, links to
# subdomains and to the root with fragments. tools/check_kept_site.py must
# pass on it (every link that resolved in the site resolves in the new site,
# no written value is empty or an anchor, broken records only for links that
# resolve nowhere), and the records must hold what they should.
# Usage: tools/link_reading_run_test.sh BIN_DIR (the build's bin/, with the data files)
set -euo pipefail

bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

site=$work/site
app=$work/app
mkdir -p "$site/sub" "$site/deep/er" "$site/imgs" "$app"
page() { printf '%s' "$2" > "$site/$1"; }
page index.htm '<html><body><a href="/#top">top</a> <a href="/?q=1">q</a> <a href="http.server.html">srv</a>
<a href="About%20Us.htm">about</a> <a href="caf%C3%A9.htm">cafe</a> <a href="hash%23.htm">hash</a>
<a href="a&amp;b.htm">amp</a> <a href="http://packages.example.com/x.htm">pkg</a>
<a href="HTTP://www.Example.com/sub/#x">sub</a> <a href="www.example.com/a.htm">a</a>
<a href="missing.htm">gone</a> <img src="/imgs/logo.gif"> <a href="#here">here</a></body></html>'
page http.server.html '<a href="/">home</a> <a href="index.htm#x">x</a> <a href="email.charset.html">cs</a>'
page email.charset.html '<a href="./">home</a>'
page 'About Us.htm' 'about <a href="/#top">top</a>'
page 'café.htm' 'cafe'
page 'hash#.htm' 'hash'
page 'a&b.htm' 'amp'
page a.htm 'a'
page sub/index.htm '<img src="/imgs/logo.gif"><table background="/imgs/bg.gif"><a href="/">h</a>
<a href="/#top">t</a> <a href="../a.htm">a</a> <a href="/?q">q</a> <a href="http://qa.example.com/">qa</a>
<script>var u = "/imgs/x.gif"; document.links[0].href = "/";</script><style>a{b:url("/imgs/y.gif")}</style>'
page sub/based.htm '<base href="/deep/er/"><a href="page.htm">p</a> <a href="../../a.htm">a</a>
<a href="/sub/index.htm">s</a> <a href="/">h</a> <a href="nowhere.htm">n</a>'
page deep/er/page.htm 'deep <a href="../../index.htm">i</a>'
page foreign.htm '<base href="http://other.org/"><a href="a.htm">a</a> <a href="http://example.com/a.htm">own</a>'
printf 'GIF89a' > "$site/imgs/logo.gif"
printf 'GIF89a' > "$site/imgs/bg.gif"

"$bin/tovalin-make-site" --project "$app" 1 --name 'Links' --domain 'HTTP://www.Example.com/' --site "$site/" \
  --keyword rates --keyword mortgage > /dev/null
[ "$(head -c 11 "$app/0001_store/0001.dom")" = "example.com" ] || fail "domain stored as $(cat "$app/0001_store/0001.dom")"
(cd "$bin" && cp ./*.lst ./*.html "$app/")
"$bin/tovalin-run" "$app" 0001 --seed 5 > "$work/out" 2> "$work/err" || fail "the run failed: $(cat "$work/err")"

python3 "$here/check_kept_site.py" "$site" "$app/0001" example.com "$app/0001_store" > "$work/check" ||
  fail "check_kept_site: $(cat "$work/check")"

store=$app/0001_store
broken=$(tr -d '\r' < "$store/BrokenLinksLinks.sav")
external=$(tr -d '\r' < "$store/ExternalLinksLinks.sav")
[ "$(grep -c '\[\]' <<< "$broken")" = 2 ] || fail "broken records: $broken"
grep -q 'missing.htm' <<< "$broken" || fail "missing.htm not broken: $broken"
grep -q 'nowhere.htm' <<< "$broken" || fail "nowhere.htm not broken: $broken"
for host in packages.example.com qa.example.com 'href="a.htm"'; do
  grep -q "$host" <<< "$external" || fail "$host not external: $external"
done
# The root links with a fragment or query lead to copies of the index page.
grep -Eq 'href="[0-9]{6}[^"]*\.htm#top"' "$app/0001/index.htm" || fail "/#top: $(cat "$app/0001/index.htm")"
grep -Eq 'href="\.\./[0-9]{6}[^"]*\.htm\?q"' "$app/0001/sub/index.htm" || fail "/?q: $(cat "$app/0001/sub/index.htm")"
# Code keeps its bytes.
grep -qF 'var u = "/imgs/x.gif"; document.links[0].href = "/";' "$app/0001/sub/index.htm" || fail "script changed"
grep -qF 'url("/imgs/y.gif")' "$app/0001/sub/index.htm" || fail "style changed"
echo "link reading run: all checks passed"
sed 's/^/  /' "$work/check"
