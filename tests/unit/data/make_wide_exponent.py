# The rows of WideExponent in chisq_test.cpp: for shape a and y, ln y,
# ln Gamma(a) and the prefactor's exponent a ln y - y - ln Gamma(a), to 30
# significant digits (mpmath at 200 bits).
#   python3 make_wide_exponent.py
from mpmath import mp, mpf, log, loggamma, nstr

mp.prec = 200
for a in ["20", "20.5", "100.5", "1000", "4000.5", "16383.5"]:
    for f in ["0.5", "0.875", "1", "1.125", "2"]:  # y exact in binary
        A = mpf(a)
        y = A * mpf(f)
        ly, lg = log(y), loggamma(A)
        e = A * ly - y - lg
        print('    {%s, %s, "%s", "%s", "%s"},' % (a, nstr(y, 17), nstr(ly, 30), nstr(lg, 30), nstr(e, 30)))
