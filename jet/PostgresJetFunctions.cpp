#include "jet/PostgresJetFunctions.h"

namespace ko::jet {

// Jet rules as in the SQLite functions: rounding half to even on the decimal value, week
// numbers by the first day of the week and the first week of the year, LIKE with % _ and
// [charlist] and no escape character, Format with the named formats and simple pictures.
std::vector<std::string> postgresJetFunctions()
{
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
  IF $1 > 1000000 THEN
    RAISE EXCEPTION 'String too big';
  END IF;
  RETURN repeat(left($2, 1), CAST($1 AS integer));
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_space(double precision) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF $1 > 1000000 THEN
    RAISE EXCEPTION 'String too big';
  END IF;
  RETURN repeat(' ', CAST($1 AS integer));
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
            R"sql(CREATE OR REPLACE FUNCTION jet_replace(text, text, text, bigint DEFAULT 1, bigint DEFAULT -1, integer DEFAULT 0) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  rest text;
  out text := '';
  done bigint := 0;
  pos integer;
BEGIN
  IF $4 < 1 OR $5 < -1 OR $6 NOT IN (0, 1) THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  -- Jet answers with the text from the start position on
  rest := substr($1, CAST(least($4, 2147483647) AS integer));
  IF $2 = '' THEN
    RETURN rest;
  END IF;
  LOOP
    EXIT WHEN $5 <> -1 AND done >= $5;
    pos := CASE WHEN $6 = 0 THEN strpos(rest, $2) ELSE strpos(lower(rest), lower($2)) END;
    EXIT WHEN pos = 0;
    out := out || left(rest, pos - 1) || $3;
    rest := substr(rest, pos + length($2));
    done := done + 1;
  END LOOP;
  RETURN out || rest;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_cdate(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CAST($1 AS timestamp(0)) $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_cdate(text) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT AS $$
BEGIN
  RETURN CAST(btrim($1) AS timestamp(0));
EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
  RAISE EXCEPTION 'Type mismatch';
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_ccur(double precision) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF abs($1) > 922337203685477.5807 THEN
    RAISE EXCEPTION 'Overflow';
  END IF;
  RETURN jet_round($1, 4);
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_ccur(text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  x double precision;
BEGIN
  BEGIN
    x := CAST(btrim($1) AS double precision);
  EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'Type mismatch';
  END;
  RETURN jet_ccur(x);
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(timestamp, text, integer DEFAULT 1, integer DEFAULT 1) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f text := $2;
  n integer := length($2);
  out text := '';
  i integer := 1;
  j integer;
  c text;
  run text;
  piece text;
  twelve boolean := $2 ~* '(am/pm|a/p)';
  pm boolean := extract(hour FROM $1) >= 12;
  afterHour boolean := false;
BEGIN
  IF $3 < 0 OR $3 > 7 OR $4 < 0 OR $4 > 3 THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  CASE lower(f)
    WHEN 'general date', 'c' THEN
      RETURN CASE WHEN CAST($1 AS date) = DATE '1899-12-30' THEN to_char($1, 'HH24:MI:SS')
                  WHEN CAST($1 AS time) = TIME '00:00' THEN to_char($1, 'YYYY-MM-DD')
                  ELSE to_char($1, 'YYYY-MM-DD HH24:MI:SS') END;
    WHEN 'short date', 'ddddd' THEN RETURN to_char($1, 'YYYY-MM-DD');
    WHEN 'long date', 'dddddd' THEN RETURN to_char($1, 'YYYY-MM-DD FMDay');
    WHEN 'medium date' THEN RETURN to_char($1, 'DD-Mon-YY');
    WHEN 'long time', 'ttttt' THEN RETURN to_char($1, 'HH24:MI:SS');
    WHEN 'medium time' THEN RETURN to_char($1, 'HH12:MI AM');
    WHEN 'short time' THEN RETURN to_char($1, 'HH24:MI');
    ELSE NULL;
  END CASE;
  -- a picture of digits shows the date as its serial number
  IF regexp_replace(f, '"[^"]*"|\\.', '', 'g') !~* '[a-z]' AND f ~ '[0#]' THEN
    RETURN jet_format(CAST(extract(epoch FROM $1 - TIMESTAMP '1899-12-30 00:00:00') AS double precision) / 86400, f);
  END IF;
  WHILE i <= n LOOP
    c := substr(f, i, 1);
    IF c = '"' THEN
      j := strpos(substr(f, i + 1), '"');
      IF j = 0 THEN
        RAISE EXCEPTION 'Format: the format ''%'' is not supported', f;
      END IF;
      out := out || substr(f, i + 1, j - 1);
      i := i + j + 1;
      CONTINUE;
    END IF;
    IF c = '\' THEN
      out := out || substr(f, i + 1, 1);
      i := i + 2;
      CONTINUE;
    END IF;
    IF lower(substr(f, i, 5)) = 'am/pm' OR lower(substr(f, i, 3)) = 'a/p' THEN
      piece := CASE WHEN lower(substr(f, i, 5)) = 'am/pm' THEN substr(f, i, 5) ELSE substr(f, i, 3) END;
      out := out || split_part(piece, '/', CASE WHEN pm THEN 2 ELSE 1 END);
      i := i + length(piece);
      CONTINUE;
    END IF;
    run := substring(lower(substr(f, i)) FROM '^(y+|m+|d+|h+|n+|s+|q|w+|c|t+|a+|o+)');
    IF run IS NULL THEN
      IF c ~ '[A-Za-z]' THEN
        RAISE EXCEPTION 'Format: the format ''%'' is not supported', f;
      END IF;
      out := out || c;
      i := i + 1;
      CONTINUE;
    END IF;
    piece := CASE
      WHEN run IN ('m', 'mm') AND (afterHour OR lower(substr(f, i + length(run))) ~ '^[^a-z]*s')
        THEN to_char($1, CASE WHEN run = 'mm' THEN 'MI' ELSE 'FMMI' END)
      WHEN run IN ('yyyy', 'yyy') THEN to_char($1, 'YYYY')
      WHEN run = 'yy' THEN to_char($1, 'YY')
      WHEN run = 'y' THEN to_char($1, 'FMDDD')
      WHEN run = 'q' THEN to_char($1, 'Q')
      WHEN run = 'mmmm' OR run = 'oooo' THEN to_char($1, 'FMMonth')
      WHEN run = 'mmm' THEN to_char($1, 'Mon')
      WHEN run = 'mm' THEN to_char($1, 'MM')
      WHEN run = 'm' THEN to_char($1, 'FMMM')
      WHEN run = 'dddd' OR run = 'aaaa' THEN to_char($1, 'FMDay')
      WHEN run = 'ddd' THEN to_char($1, 'Dy')
      WHEN run = 'dd' THEN to_char($1, 'DD')
      WHEN run = 'd' THEN to_char($1, 'FMDD')
      WHEN run = 'ddddd' THEN to_char($1, 'YYYY-MM-DD')
      WHEN run = 'hh' THEN to_char($1, CASE WHEN twelve THEN 'HH12' ELSE 'HH24' END)
      WHEN run = 'h' THEN to_char($1, CASE WHEN twelve THEN 'FMHH12' ELSE 'FMHH24' END)
      WHEN run = 'nn' THEN to_char($1, 'MI')
      WHEN run = 'n' THEN to_char($1, 'FMMI')
      WHEN run = 'ss' THEN to_char($1, 'SS')
      WHEN run = 's' THEN to_char($1, 'FMSS')
      WHEN run = 'w' THEN CAST(jet_weekday($1, $3) AS text)
      WHEN run = 'ww' THEN CAST(jet_week($1, $3, $4) AS text)
      WHEN run = 'c' THEN jet_format($1, 'General Date')
      WHEN run = 'ttttt' THEN to_char($1, 'HH24:MI:SS')
      ELSE NULL END;
    IF piece IS NULL THEN
      RAISE EXCEPTION 'Format: the format ''%'' is not supported', f;
    END IF;
    out := out || piece;
    afterHour := left(run, 1) = 'h';
    i := i + length(run);
  END LOOP;
  RETURN out;
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(double precision, text, integer DEFAULT 1, integer DEFAULT 1) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f text := $2;
  x numeric := CAST($1 AS numeric);
  parts text[];
  suffix text := '';
  whole text;
  part text;
  picture text;
  places integer;
BEGIN
  IF $3 < 0 OR $3 > 7 OR $4 < 0 OR $4 > 3 THEN
    RAISE EXCEPTION 'Invalid procedure call or argument';
  END IF;
  CASE lower(f)
    WHEN 'general number' THEN RETURN CAST($1 AS text);
    WHEN 'fixed' THEN f := '0.00';
    WHEN 'standard', 'currency' THEN f := '#,##0.00';
    WHEN 'percent' THEN f := '0.00%';
    WHEN 'scientific' THEN RETURN replace(btrim(to_char($1, '9.99EEEE')), 'e', 'E');
    WHEN 'yes/no' THEN RETURN CASE WHEN $1 <> 0 THEN 'Yes' ELSE 'No' END;
    WHEN 'true/false' THEN RETURN CASE WHEN $1 <> 0 THEN 'True' ELSE 'False' END;
    WHEN 'on/off' THEN RETURN CASE WHEN $1 <> 0 THEN 'On' ELSE 'Off' END;
    ELSE NULL;
  END CASE;
  -- date letters show the number as the date of that serial number
  IF regexp_replace(f, '"[^"]*"|\\.', '', 'g') ~* '[ymdhnsqwcta]' THEN
    RETURN jet_format(TIMESTAMP '1899-12-30 00:00:00' + $1 * INTERVAL '1 day', f, $3, $4);
  END IF;
  -- sections: positive;negative;zero (the fourth, for Null, is read by the text form)
  IF array_length(string_to_array(f, ';'), 1) > 4 THEN
    RAISE EXCEPTION 'Format: the format ''%'' is not supported', $2;
  END IF;
  IF $1 < 0 AND split_part(f, ';', 2) <> '' THEN
    f := split_part(f, ';', 2);
    x := abs(x);
  ELSIF $1 = 0 AND split_part(f, ';', 3) <> '' THEN
    f := split_part(f, ';', 3);
  ELSE
    f := split_part(f, ';', 1);
  END IF;
  -- literal text around one picture of digits
  parts := regexp_match(f, '^((?:"[^"]*"|\\.|[^0#,.%"\\A-Za-z])*)([0#,]*(?:\.[0#]*)?%?)((?:"[^"]*"|\\.|[^0#,.%"\\A-Za-z])*)$');
  IF parts IS NULL OR parts[2] ~ ',(\.|%|$)' THEN
    RAISE EXCEPTION 'Format: the format ''%'' is not supported', $2;
  END IF;
  IF parts[2] = '' THEN
    RETURN regexp_replace(parts[1] || parts[3], '"([^"]*)"|\\(.)', '\1\2', 'g');
  END IF;
  f := parts[2];
  IF right(f, 1) = '%' THEN
    x := x * 100;
    suffix := '%';
    f := left(f, -1);
  END IF;
  whole := replace(split_part(f, '.', 1), '#', '');
  part := CASE WHEN strpos(f, '.') > 0 THEN '.' || split_part(f, '.', 2) ELSE '' END;
  places := length(replace(whole, ',', ''));
  -- enough places for any number: digits that may be left out, then those always written
  picture := repeat('9', greatest(30 - places, 0)) || repeat('0', places);
  IF strpos(whole, ',') > 0 THEN
    picture := regexp_replace(reverse(regexp_replace(reverse(picture), '(...)', '\1,', 'g')), '^,', '');
  END IF;
  RETURN regexp_replace(parts[1], '"([^"]*)"|\\(.)', '\1\2', 'g')
         || btrim(to_char(x, 'FM' || picture || translate(part, '#', '9'))) || suffix
         || regexp_replace(parts[3], '"([^"]*)"|\\(.)', '\1\2', 'g');
END $$)sql",
            R"sql(CREATE OR REPLACE FUNCTION jet_format(text, text, integer DEFAULT 1, integer DEFAULT 1) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d timestamp;
BEGIN
  IF $2 IS NULL OR $3 IS NULL OR $4 IS NULL THEN
    RETURN NULL;
  END IF;
  IF $1 IS NULL THEN
    -- the fourth section is what Null shows
    RETURN CASE WHEN split_part($2, ';', 4) = '' THEN NULL
                ELSE regexp_replace(split_part($2, ';', 4), '"([^"]*)"|\\(.)', '\1\2', 'g') END;
  END IF;
  IF $2 = '>' THEN
    RETURN upper($1);
  ELSIF $2 = '<' THEN
    RETURN lower($1);
  ELSIF $2 ~ '[@&]' THEN
    RAISE EXCEPTION 'Format: the format ''%'' is not supported', $2;
  END IF;
  IF $1 ~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
    RETURN jet_format(CAST($1 AS double precision), $2, $3, $4);
  END IF;
  BEGIN
    d := CAST($1 AS timestamp);
  EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
    RETURN $1; -- a text that is neither number nor date stays as it is
  END;
  RETURN jet_format(d, $2, $3, $4);
END $$)sql",
    };
}

} // namespace ko::jet
