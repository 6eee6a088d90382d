# Maps code addresses to the functions that hold them. The first file lists
# the functions as "address size name" (hexadecimal, sorted by address, as nm
# -n -S gives them); the second, one address a line. Prints each function
# the first time one of its addresses appears. Plain awk: no strtonum.
function hex(h,   i, v, c) { v = 0; h = tolower(h); for (i = 1; i <= length(h); i++) { c = index("0123456789abcdef", substr(h, i, 1)) - 1; v = v * 16 + c } return v }
NR == FNR { a[n] = hex($1); s[n] = hex($2); name[n] = $3; n++; next }
{ x = hex($1); lo = 0; hi = n - 1; f = -1
  while (lo <= hi) { m = int((lo + hi) / 2); if (a[m] <= x) { f = m; lo = m + 1 } else hi = m - 1 }
  if (f >= 0 && x < a[f] + s[f] && !done[name[f]]++) print name[f] }
