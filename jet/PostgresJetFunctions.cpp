/*
 * Returns, as one list, the CREATE statements for the helper functions and aggregates that
 * statements translated for PostgreSQL call. Every function is declared IMMUTABLE STRICT, so
 * PostgreSQL returns NULL for any NULL argument without running the body. Later statements call
 * earlier ones: jet_instr(text, text) calls the four-argument form, jet_week calls jet_weekday,
 * and jet_format(text, text) calls the other two jet_format functions. The list therefore has to
 * run in order. Bad arguments raise an exception rather than returning NULL.
 */
#include "jet/PostgresJetFunctions.h"

namespace ko::jet {

// Jet rules as in the SQLite functions: rounding half to even on the decimal value, week
// numbers by the first day of the week and the first week of the year, LIKE with % _ and
// [charlist] and no escape character, Format with the named formats and simple pictures.
std::vector<std::string> postgresJetFunctions()
{
    // jet_round scales by 10 to the given number of digits in numeric; when the fraction is
    // exactly .5 it steps to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // jet_weekday counts from the chosen first day, so a Sunday with Monday first (2) gives (0 - 1
    // + 7) % 7 + 1 = 7. jet_week calls itself for the last day of the previous year when a date
    // falls before week one. jet_like builds an anchored pattern matched with ~*, which ignores
    // case. Because the step functions are STRICT, rows with NULL are skipped, so jet_first and
    // jet_last keep the first and last values that are not NULL.
    return {
            R"sql(CREATE OR REPLACE FUNCTION jet_cint(double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST(round($1) AS bigint) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_cint(text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT jet_cint(CAST(btrim($1) AS double precision)) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_cint(boolean) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN $1 THEN -1 ELSE 0 END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_round(double precision, integer DEFAULT 0) RETURNS double precision LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT CAST((CASE WHEN s - floor(s) = 0.5 THEN floor(s) + abs(mod(floor(s), 2)) ELSE round(s) END) / CAST(10 AS numeric) ^ $2 AS double precision)
FROM (SELECT CAST($1 AS numeric) * CAST(10 AS numeric) ^ $2 AS s) AS a
$$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_val(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  m text := substring(regexp_replace($1, '[ \t\r\n]', '', 'g')
                      FROM '^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?');
BEGIN
  RETURN coalesce(CAST(translate(m, 'dD', 'ee') AS double precision), 0);
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_str(double precision) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN $1 >= 0 THEN ' ' ELSE '' END || CAST($1 AS text) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_instr(bigint, text, text, integer DEFAULT 1) RETURNS bigint LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  rest text;
  pos integer;
BEGIN
  IF $1 < 1 OR $4 NOT IN (0, 1) THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  IF $1 > length($2) THEN
    RETURN 0;
  END IF;
  IF $3 = '' THEN
    RETURN $1;
  END IF;
  rest := substr($2, CAST($1 AS integer));
  pos := CASE WHEN $4 = 0 THEN strpos(rest, $3) ELSE strpos(lower(rest), lower($3)) END;
  RETURN CASE WHEN pos = 0 THEN 0 ELSE pos + $1 - 1 END;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_instr(text, text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT jet_instr(1, $1, $2, 1) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_string(double precision, text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF $1 < 0 OR $2 = '' THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  RETURN repeat(left($2, 1), CAST($1 AS integer));
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_string(double precision, double precision) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT jet_string($1, chr(CAST($2 AS integer))) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_weekday(timestamp, integer) RETURNS integer LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  first integer := CASE WHEN $2 = 0 THEN 1 ELSE $2 END;
BEGIN
  IF first < 1 OR first > 7 THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  RETURN (CAST(extract(dow FROM $1) AS integer) - (first - 1) + 7) % 7 + 1;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_week(timestamp, integer, integer) RETURNS integer LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  jan1 date := CAST(date_trunc('year', $1) AS date);
  wd integer := jet_weekday(jan1, $2);
  rule integer := CASE WHEN $3 = 0 THEN 1 ELSE $3 END;
  week1 date := jan1 - (wd - 1);
BEGIN
  IF rule < 1 OR rule > 3 THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  IF (rule = 2 AND wd > 4) OR (rule = 3 AND wd > 1) THEN
    week1 := week1 + 7;
  END IF;
  IF CAST($1 AS date) < week1 THEN
    RETURN jet_week(CAST(jan1 - 1 AS timestamp), $2, $3);
  END IF;
  RETURN (CAST($1 AS date) - week1) / 7 + 1;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_datepart(text, timestamp, integer DEFAULT 1, integer DEFAULT 1) RETURNS integer LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  CASE lower($1)
    WHEN 'yyyy' THEN RETURN extract(year FROM $2);
    WHEN 'q' THEN RETURN extract(quarter FROM $2);
    WHEN 'm' THEN RETURN extract(month FROM $2);
    WHEN 'y' THEN RETURN extract(doy FROM $2);
    WHEN 'd' THEN RETURN extract(day FROM $2);
    WHEN 'w' THEN RETURN jet_weekday($2, $3);
    WHEN 'ww' THEN RETURN jet_week($2, $3, $4);
    WHEN 'h' THEN RETURN extract(hour FROM $2);
    WHEN 'n' THEN RETURN extract(minute FROM $2);
    WHEN 's' THEN RETURN floor(extract(second FROM $2));
    ELSE RAISE EXCEPTION 'Invalid procedure call or argument';
  END CASE;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_dateadd(text, double precision, timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  CASE lower($1)
    WHEN 'yyyy' THEN RETURN $3 + trunc($2) * INTERVAL '1 year';
    WHEN 'q' THEN RETURN $3 + trunc($2) * INTERVAL '3 months';
    WHEN 'm' THEN RETURN $3 + trunc($2) * INTERVAL '1 month';
    WHEN 'y', 'd', 'w' THEN RETURN $3 + round($2 * 86400) * INTERVAL '1 second';
    WHEN 'ww' THEN RETURN $3 + trunc($2) * INTERVAL '7 days';
    WHEN 'h' THEN RETURN $3 + round($2 * 3600) * INTERVAL '1 second';
    WHEN 'n' THEN RETURN $3 + round($2 * 60) * INTERVAL '1 second';
    WHEN 's' THEN RETURN $3 + round($2) * INTERVAL '1 second';
    ELSE RAISE EXCEPTION 'Invalid interval in DateAdd';
  END CASE;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_datediff(text, timestamp, timestamp, integer DEFAULT 1, integer DEFAULT 1) RETURNS bigint LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  days integer := CAST($3 AS date) - CAST($2 AS date);
BEGIN
  CASE lower($1)
    WHEN 'yyyy' THEN RETURN extract(year FROM $3) - extract(year FROM $2);
    WHEN 'q' THEN RETURN (extract(year FROM $3) * 4 + extract(quarter FROM $3))
                       - (extract(year FROM $2) * 4 + extract(quarter FROM $2));
    WHEN 'm' THEN RETURN (extract(year FROM $3) * 12 + extract(month FROM $3))
                       - (extract(year FROM $2) * 12 + extract(month FROM $2));
    WHEN 'y', 'd' THEN RETURN days;
    WHEN 'w' THEN RETURN trunc(days / 7.0);
    WHEN 'ww' THEN RETURN ((CAST($3 AS date) - jet_weekday($3, $4))
                         - (CAST($2 AS date) - jet_weekday($2, $4))) / 7;
    WHEN 'h' THEN RETURN (extract(epoch FROM date_trunc('hour', $3))
                        - extract(epoch FROM date_trunc('hour', $2))) / 3600;
    WHEN 'n' THEN RETURN (extract(epoch FROM date_trunc('minute', $3))
                        - extract(epoch FROM date_trunc('minute', $2))) / 60;
    WHEN 's' THEN RETURN extract(epoch FROM date_trunc('second', $3))
                       - extract(epoch FROM date_trunc('second', $2));
    ELSE RAISE EXCEPTION 'Invalid interval in DateDiff';
  END CASE;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_dateserial(double precision, double precision, double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT CAST(make_date(CASE WHEN y BETWEEN 0 AND 29 THEN y + 2000 WHEN y BETWEEN 30 AND 99 THEN y + 1900 ELSE y END, 1, 1) AS timestamp)
       + (CAST($2 AS integer) - 1) * INTERVAL '1 month' + (CAST($3 AS integer) - 1) * INTERVAL '1 day'
FROM (SELECT CAST($1 AS integer) AS y) AS a
$$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_like(text, text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  r text := '^';
  n integer := length($2);
  i integer := 1;
  j integer;
  c text;
  members text;
BEGIN
  WHILE i <= n LOOP
    c := substr($2, i, 1);
    IF c = '%' THEN
      r := r || '.*';
    ELSIF c = '_' THEN
      r := r || '.';
    ELSIF c = '[' THEN
      j := i + 1;
      IF j <= n AND substr($2, j, 1) = '!' THEN
        j := j + 1;
      END IF;
      IF j <= n THEN
        j := j + 1; -- a ] right after [ or [! is a member
      END IF;
      WHILE j <= n AND substr($2, j, 1) <> ']' LOOP
        j := j + 1;
      END LOOP;
      IF j <= n THEN
        members := substr($2, i + 1, j - i - 1);
        r := r || '[';
        IF length(members) > 1 AND left(members, 1) = '!' THEN
          r := r || '^';
          members := substr(members, 2);
        END IF;
        r := r || regexp_replace(members, '([\\\]\[^])', '\\\1', 'g') || ']';
        i := j;
      ELSE
        r := r || '\[';
      END IF;
    ELSE
      IF strpos('\.^$|?*+()[]{}', c) > 0 THEN
        r := r || '\';
      END IF;
      r := r || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN $1 ~* (r || '$');
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_first_step(anyelement, anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $1 $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_last_step(anyelement, anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT $2 $$)sql",
            R"sql(CREATE OR REPLACE AGGREGATE jet_first(anyelement) (SFUNC = jet_first_step, STYPE = anyelement))sql",
            R"sql(CREATE OR REPLACE AGGREGATE jet_last(anyelement) (SFUNC = jet_last_step, STYPE = anyelement))sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(timestamp, text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f text := $2;
  out text := '';
  i integer := 1;
  run text;
  afterHour boolean := false;
BEGIN
  CASE lower(f)
    WHEN 'general date' THEN
      RETURN CASE WHEN CAST($1 AS date) = DATE '1899-12-30' THEN to_char($1, 'HH24:MI:SS')
                  WHEN CAST($1 AS time) = TIME '00:00' THEN to_char($1, 'YYYY-MM-DD')
                  ELSE to_char($1, 'YYYY-MM-DD HH24:MI:SS') END;
    WHEN 'short date' THEN RETURN to_char($1, 'YYYY-MM-DD');
    WHEN 'long date' THEN RETURN to_char($1, 'YYYY-MM-DD FMDay');
    WHEN 'medium date' THEN RETURN to_char($1, 'DD-Mon-YY');
    WHEN 'long time' THEN RETURN to_char($1, 'HH24:MI:SS');
    WHEN 'medium time' THEN RETURN to_char($1, 'HH12:MI AM');
    WHEN 'short time' THEN RETURN to_char($1, 'HH24:MI');
    ELSE NULL;
  END CASE;
  -- runs of one letter become to_char fields; other characters are copied as they are
  WHILE i <= length(f) LOOP
    run := substring(substr(f, i) FROM '^(y+|m+|d+|h+|n+|s+|q)');
    IF run IS NULL THEN
      run := substr(f, i, 1);
      IF run ~ '[A-Za-z]' THEN
        RAISE EXCEPTION 'Format: the format ''%'' is not supported', f;
      END IF;
      out := out || run;
    ELSE
      out := out || to_char($1, CASE
        WHEN run = 'yyyy' THEN 'YYYY' WHEN run = 'yy' THEN 'YY' WHEN run = 'y' THEN 'FMDDD'
        WHEN run = 'q' THEN 'Q'
        WHEN run IN ('mm', 'm') AND (afterHour OR substr(f, i + length(run)) ~ '^[^a-z]*s')
          THEN CASE WHEN run = 'mm' THEN 'MI' ELSE 'FMMI' END
        WHEN run = 'mmmm' THEN 'FMMonth' WHEN run = 'mmm' THEN 'Mon' WHEN run = 'mm' THEN 'MM'
        WHEN run = 'm' THEN 'FMMM'
        WHEN run = 'dddd' THEN 'FMDay' WHEN run = 'ddd' THEN 'Dy' WHEN run = 'dd' THEN 'DD'
        WHEN run = 'd' THEN 'FMDD'
        WHEN run = 'hh' THEN 'HH24' WHEN run = 'h' THEN 'FMHH24'
        WHEN run = 'nn' THEN 'MI' WHEN run = 'n' THEN 'FMMI'
        WHEN run = 'ss' THEN 'SS' WHEN run = 's' THEN 'FMSS'
        ELSE NULL END);
      IF out IS NULL THEN
        RAISE EXCEPTION 'Format: the format ''%'' is not supported', f;
      END IF;
      afterHour := left(run, 1) = 'h';
    END IF;
    i := i + length(run);
  END LOOP;
  RETURN out;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(double precision, text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f text := $2;
  x numeric := CAST($1 AS numeric);
  suffix text := '';
  whole text;
  part text;
  picture text;
BEGIN
  CASE lower(f)
    WHEN 'general number' THEN RETURN CAST($1 AS text);
    WHEN 'fixed' THEN f := '0.00';
    WHEN 'standard' THEN f := '#,##0.00';
    WHEN 'currency' THEN f := '#,##0.00';
    WHEN 'percent' THEN f := '0.00%';
    ELSE NULL;
  END CASE;
  IF f !~ '^[#0,]*(\.[#0]*)?%?$' OR f = '' THEN
    RAISE EXCEPTION 'Format: the format ''%'' is not supported', $2;
  END IF;
  IF right(f, 1) = '%' THEN
    x := x * 100;
    suffix := '%';
    f := left(f, -1);
  END IF;
  whole := split_part(f, '.', 1);
  part := CASE WHEN strpos(f, '.') > 0 THEN '.' || split_part(f, '.', 2) ELSE '' END;
  -- enough places for any number: digits that may be left out, then those always written
  picture := repeat('9', 30 - length(replace(replace(whole, ',', ''), '#', ''))) || repeat('0', length(replace(replace(whole, ',', ''), '#', '')));
  IF strpos(whole, ',') > 0 THEN
    picture := regexp_replace(reverse(regexp_replace(reverse(picture), '(...)', '\1,', 'g')), '^,', '');
  END IF;
  RETURN btrim(to_char(x, 'FM' || picture || translate(part, '#', '9'))) || suffix;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF $1 ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
    RETURN jet_format(CAST($1 AS double precision), $2);
  END IF;
  RETURN jet_format(CAST($1 AS timestamp), $2);
EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
  RETURN $1;
END $$)sql",
    };
}

} // namespace ko::jet
