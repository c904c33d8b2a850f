-- Every plant login works through the group orvel_user; sys owns everything. Objects created
-- later by sys in these schemas get the same rights through the default privileges.
DO $$
DECLARE
    s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['public', 'adm_role', 'hrms_staffpos', 'cmn_department',
                             'cmn_contractor', 'cmn_inventory_items', 'cmn_msm', 'mnf_operation',
                             'mnf_proc_tech', 'mnf_app', 'mnf_doc', 'stk_stocks', 'stk_purchase',
                             'accounts_dep'] LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO orvel_user', s);
        EXECUTE format('GRANT ALL ON ALL TABLES IN SCHEMA %I TO orvel_user', s);
        EXECUTE format('GRANT ALL ON ALL SEQUENCES IN SCHEMA %I TO orvel_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO orvel_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT ALL ON TABLES TO orvel_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT ALL ON SEQUENCES TO orvel_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO orvel_user', s);
    END LOOP;
END
$$;

GRANT USAGE ON TYPE t_id, t_money, t_boolean, t_date, t_datetime, t_integer, t_float, t_code
    TO orvel_user;
